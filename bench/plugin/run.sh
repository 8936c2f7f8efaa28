#!/usr/bin/env bash
# The off-screen view beside an on-screen WebKitWebView on the same CSS animation, at scale 1 and 2.
set -euo pipefail
build=$1
page="file://$(cd "$(dirname "$0")" && pwd)/animation.html"
export NO_AT_BRIDGE=1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
for scale in 1 2; do
  for mode in offscreen onscreen; do
    GDK_SCALE=$scale "$build/bench/view_bench" "$mode" "$page"
  done
done
