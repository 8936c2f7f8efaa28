#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes of this build: lintian finds no error in it, its
# dependencies were read from the program's libraries, and it holds what an install holds.
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$1
out=$(mktemp -d /tmp/quill-package.XXXXXX)
trap 'rm -rf "$out"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1; then
  cat "$out/cpack.log"
  echo "FAIL: cpack -G DEB"
  exit 1
fi
deb=$(ls "$out"/*.deb)

failed=0
check() {  # description, then a command that succeeds when the check holds
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failed=1; fi
}

lintian_errors() {
  lintian --fail-on error "$deb" >"$out/lintian.txt" 2>&1
  local status=$?
  cat "$out/lintian.txt"
  return $status
}
check "lintian reports no error" lintian_errors
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
check "the dependencies come from the program's libraries" \
  bash -c 'grep -q "libwebkit2gtk-4.1-0 (>= " <<<"$1" && grep -q "libgtkmm-3.0-1v5 (>= " <<<"$1" && grep -q "bubblewrap" <<<"$1"' _ "$depends"
dpkg-deb --contents "$deb" | awk '{print $6}' >"$out/contents"
for file in ./usr/bin/quill ./usr/lib/quill/libquill-webview.so \
  ./usr/share/applications/org.quill.Quill.desktop \
  ./usr/share/metainfo/org.quill.Quill.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/org.quill.Quill.svg \
  ./usr/share/icons/hicolor/512x512/apps/org.quill.Quill.png ./usr/share/man/man1/quill.1.gz \
  ./usr/share/doc/quill/copyright ./usr/share/doc/quill/changelog.gz; do
  check "it holds $file" grep -qxF "$file" "$out/contents"
done
exit $failed
