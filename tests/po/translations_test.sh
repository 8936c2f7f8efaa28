#!/usr/bin/env bash
# Every text of ours marked for translation has its French and English translation, and the
# program built shows them in the language the environment asks for, by each way a desktop asks.
# Usage: translations_test.sh BUILD_DIR
set -uo pipefail
build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failed=0
check() {  # description, then a command that succeeds when the check holds
  local what=$1
  shift
  if "$@" >"$out/check.log" 2>&1; then echo "ok: $what"; else
    echo "FAILED: $what"; sed 's/^/  /' "$out/check.log"; failed=1
  fi
}

bash "$source_dir/po/template.sh" "$out/quill.pot"
# msgcmp counts an untranslated or fuzzy entry as missing.
for language in fr en; do
  check "every text of ours has its $language translation (po/update.sh adds a new one)" \
    msgcmp "$source_dir/po/$language.po" "$out/quill.pot"
done
check "the catalogues have no text the sources no longer have" \
  msgcmp --use-untranslated "$out/quill.pot" "$source_dir/po/fr.po"

french="Afficher la version du programme"
shows() {  # text, then the environment: succeeds when the program's --help shows the text
  local text=$1
  shift
  [[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LANG -u LANGUAGE -u LC_MESSAGES "$@" \
    "$build/app/quill" --help)" == *"$text"* ]]
}
check "French from LANG" shows "$french" LANG=fr_FR.UTF-8
check "French from LC_MESSAGES" shows "$french" LANG=C.UTF-8 LC_MESSAGES=fr_FR.UTF-8
check "French from LANGUAGE" shows "$french" LANG=C.UTF-8 LANGUAGE=fr
check "English from LANGUAGE over a French LANG" shows "Show the program's version" \
  LANG=fr_FR.UTF-8 LANGUAGE=en
check "English without a locale" shows "Show the program's version"
check "a French error for a bad command line" \
  bash -c '[[ "$(env -u LC_ALL LANG=fr_FR.UTF-8 "$1" extra 2>&1)" == *"ne prend aucun argument"* ]]' \
  _ "$build/app/quill"
exit $failed
