#!/usr/bin/env bash
# Runs the download strip's test of a full disk and a read-only one: two tiny file systems,
# mounted in a private mount namespace (so as root), gone with it.
# Usage: small_disks.sh BROWSER_UI_TEST
set -euo pipefail
if [ -z "${QUILL_SMALL_DISKS:-}" ]; then
  exec unshare --mount --propagation private env QUILL_SMALL_DISKS=1 bash "$0" "$@"
fi
disks=$(mktemp -d /tmp/quill-disks.XXXXXX)
cleanup() {
  umount "$disks/full" "$disks/read-only" 2>/dev/null || true
  rm -rf "$disks"
}
trap cleanup EXIT
mkdir "$disks/full" "$disks/read-only"
mount -t tmpfs -o size=256k,mode=0755 tmpfs "$disks/full"
mount -t tmpfs -o ro,size=64k,mode=0755 tmpfs "$disks/read-only"
QUILL_TEST_FULL_DISK="$disks/full" QUILL_TEST_READ_ONLY_DISK="$disks/read-only" \
  "$1" --gtest_filter='DownloadStrip.ADiskThatIsFullOrReadOnly*'
