#!/usr/bin/env bash
# What `cmake --install` puts in place, into a folder of its own: the program, the desktop entry,
# the icons in the hicolor theme and the AppStream metainfo, each where the desktop looks for it,
# with the desktop entry and the metainfo validated.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$1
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

check "the program in bin/" test -x "$root/bin/quill"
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
exit $failed
