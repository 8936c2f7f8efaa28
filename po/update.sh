#!/usr/bin/env bash
# Makes the template of our texts from the sources and brings each catalogue up to it; a new text
# then shows as untranslated in the catalogues (English is the texts as written).
# Usage: po/update.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash po/template.sh po/quill.pot
msgmerge --quiet --update --backup=none --no-fuzzy-matching po/fr.po po/quill.pot
# English is the texts as written: msginit fills an English catalogue with them.
msginit --no-translator --locale=en_GB.UTF-8 -i po/quill.pot -o po/en.po
