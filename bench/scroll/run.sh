#!/usr/bin/env bash
# Scrolling a 20,000-line page by wheel at the display scale 2: Quill beside a plain on-screen
# WebKit view in the same run, on the page served by the local HTTPS fake of the service; prints
# frames per second and CPU per frame of each. Figures are printed, never judged.
# Usage: run.sh BUILD_DIR START_URL [ROUNDS] [SECONDS]   (3 rounds of 5 s when not said)
set -euo pipefail
build=$(realpath "$1")
start_url=$2
rounds=${3:-3}
seconds=${4:-5}
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder scroll
trust_start_address "$start_url"
start_fake_service "$port" "$bench/long_page.html"

# Room for a 400 × 700 window at scale 2.
start_display_and_bus $((800 + RANDOM % 100)) 2560x2048
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
export GDK_SCALE=2

echo "== scrolling a 20,000-line page by wheel at scale 2, Quill beside a plain WebKit view"
python3 "$bench/scroll.py" events "$rounds" "$seconds" "$build/app/quill" \
  "$build/bench/plain_webkit_view" "$start_url?view"
