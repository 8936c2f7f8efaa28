#!/usr/bin/env bash
# The Debian package as a packager builds it (packaging/build_deb.sh, in BUILD_DIR/deb-package, kept
# between runs so that a run builds only what changed): built with Debian's flags and without
# -Werror, lintian finds no error in it, its dependencies were read from the program's libraries,
# and it holds what an install holds.
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$1
package_build="$build/deb-package"
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d /tmp/quill-package.XXXXXX)
trap 'rm -rf "$out"' EXIT
rm -f "$package_build"/*.deb
if ! bash "$here/../../packaging/build_deb.sh" "$package_build" >"$out/build.log" 2>&1; then
  tail -100 "$out/build.log"
  echo "FAIL: packaging/build_deb.sh"
  exit 1
fi
deb=$(ls "$package_build"/*.deb)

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

# Each of our compilations took Debian's flags, and none was made to stop on a warning (Debian's own
# -Werror=format-security aside).
compiled_with_debian_flags() {
  python3 - "$package_build/compile_commands.json" <<'PY'
import json, sys
commands = [c['command'] for c in json.load(open(sys.argv[1]))]
wrong = [c for c in commands
         if not all(f in c.split() for f in ('-D_FORTIFY_SOURCE=2', '-fstack-protector-strong'))
         or '-Werror' in c.split()]
for c in wrong[:3]:
    print('compiled as:', c)
sys.exit(1 if wrong or not commands else 0)
PY
}
check "it was compiled with Debian's flags and without -Werror" compiled_with_debian_flags
dpkg-deb --extract "$deb" "$out/root"
linked_with_debian_flags() {  # relro and bindnow, from Debian's LDFLAGS
  readelf --dynamic --program-headers "$out/root/$1" >"$out/readelf.txt" &&
    grep -q GNU_RELRO "$out/readelf.txt" && grep -q 'FLAGS.*\bNOW\b' "$out/readelf.txt"
}
for file in usr/bin/quill usr/lib/quill/libquill-webview.so usr/lib/quill/libquill-platform.so; do
  check "$file is linked with Debian's flags (read-only relocations, bound now)" \
    linked_with_debian_flags "$file"
done
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
check "the dependencies come from the program's libraries" \
  bash -c 'grep -q "libwebkit2gtk-4.1-0 (>= " <<<"$1" && grep -q "libgtkmm-3.0-1v5 (>= " <<<"$1" && grep -q "bubblewrap" <<<"$1"' _ "$depends"
dpkg-deb --contents "$deb" | awk '{print $6}' >"$out/contents"
for file in ./usr/bin/quill ./usr/lib/quill/libquill-webview.so ./usr/lib/quill/libquill-platform.so \
  ./usr/share/applications/org.quill.Quill.desktop \
  ./usr/share/metainfo/org.quill.Quill.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/org.quill.Quill.svg \
  ./usr/share/icons/hicolor/512x512/apps/org.quill.Quill.png ./usr/share/man/man1/quill.1.gz \
  ./usr/share/doc/quill/copyright ./usr/share/doc/quill/changelog.gz \
  ./usr/share/locale/fr/LC_MESSAGES/quill.mo ./usr/share/locale/en/LC_MESSAGES/quill.mo; do
  check "it holds $file" grep -qxF "$file" "$out/contents"
done
exit $failed
