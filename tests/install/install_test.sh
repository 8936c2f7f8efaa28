#!/usr/bin/env bash
# What `cmake --install` puts in place, into a folder of its own: the program, the desktop entry,
# the icons in the hicolor theme, the AppStream metainfo and the manual page, each where the desktop
# or man looks for it, with the desktop entry, the metainfo and the page validated.
# Usage: install_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
root=$(mktemp -d /tmp/quill-install.XXXXXX)
trap 'rm -rf "$root"' EXIT
if ! cmake --install "$build" --prefix "$root" >"$root.log" 2>&1; then
  cat "$root.log"
  rm -f "$root.log"
  echo "FAIL: cmake --install"
  exit 1
fi
rm -f "$root.log"

failed=0
check() {  # description, then a command that succeeds when the check holds
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}

id=org.quill.Quill
desktop=$root/share/applications/$id.desktop
metainfo=$root/share/metainfo/$id.metainfo.xml
entry() { sed -n "s/^$1=//p" "$desktop"; }

check "the program in bin/ answers --version without a display" \
  test "$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/quill" --version)" = "Quill $version"
check "the installed program speaks French from the catalogue under share/locale" \
  bash -c '[[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL LANG=fr_FR.UTF-8 "$1" --help)" == *"Afficher la version du programme"* ]]' _ "$root/bin/quill"
check "the desktop entry passes desktop-file-validate" desktop-file-validate "$desktop"
check "the metainfo passes appstreamcli validate" appstreamcli validate --no-net "$metainfo"
check "the desktop entry starts the installed program" test "$(entry Exec)" = quill
check "the desktop entry names the window class and the icon by the id" \
  test "$(entry StartupWMClass) $(entry Icon)" = "$id $id"
check "Name and Comment in English and French" \
  test "$(grep -cE '^(Name|Comment)(\[fr\])?=.' "$desktop")" -eq 4
check "the metainfo launches the desktop entry" grep -qF "<launchable type=\"desktop-id\">$id.desktop<" "$metainfo"
check "the scalable icon" test -s "$root/share/icons/hicolor/scalable/apps/$id.svg"
png_size() {  # the width and height a PNG file's header gives
  python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(24); assert d[:8] == b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$1" 2>/dev/null
}
for size in 16 24 32 48 64 128 256 512; do
  check "the ${size} px icon" test "$(png_size "$root/share/icons/hicolor/${size}x${size}/apps/$id.png")" = "${size}x${size}"
done
man_page=$root/share/man/man1/quill.1.gz
man_text() { zcat "$man_page" | groff -man -Tutf8 -P-cbou -ww 2>"$root/man.err"; }
shown=$(man_text)
# groff names every construct it cannot lay out; a page without any says nothing on stderr.
check "the manual page, without a formatting warning" test -n "$shown" -a ! -s "$root/man.err"
check "the manual page gives the options and the version" \
  bash -c 'grep -q -e "--help" <<<"$1" && grep -q -e "--version" <<<"$1" && grep -qF "Quill $2" <<<"$1"' \
  _ "$shown" "$version"
exit $failed
