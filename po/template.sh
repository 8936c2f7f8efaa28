#!/usr/bin/env bash
# Writes the template of every text of ours marked for translation to $1, from the sources.
set -euo pipefail
cd "$(dirname "$0")/.."
find app platform webview plugin -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
  xgettext --files-from=- --from-code=UTF-8 --language=C++ --keyword=_ --keyword=N_ \
    --keyword=C_:1c,2 --keyword=NC_:1c,2 --add-comments=TRANSLATORS: --sort-by-file \
    --package-name=Quill --msgid-bugs-address=quill@quill.example --output="$1"
# xgettext leaves the charset to be filled in; every source of ours is UTF-8.
sed -i 's/charset=CHARSET/charset=UTF-8/' "$1"
