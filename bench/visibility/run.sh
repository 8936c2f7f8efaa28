#!/usr/bin/env bash
# CPU per second of the whole program (its own process and the engine's processes under it) on an
# animated page, visible and then minimised, beside a plain on-screen WebKit view in the same run,
# under a window manager (openbox), which is what minimises a window. Figures are printed, never
# judged. Usage: run.sh BUILD_DIR START_URL [SECONDS]   (each figure over 5 s when not said)
set -euo pipefail
build=$(realpath "$1")
start_url=$2
seconds=${3:-5}
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder visibility
trust_start_address "$start_url"
# The animated page, telling the fake service when it has loaded.
sed 's|<script>|<script>\naddEventListener("load", () => fetch("/log", {method: "POST", body: JSON.stringify({ev: "loaded"})}));|' \
  "$bench/../plugin/animation.html" >page.html
start_fake_service "$port" "$PWD/page.html"

start_display_and_bus $((600 + RANDOM % 100))
# A profile of its own, so the run starts from nothing and leaves nothing behind.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config

start_window_manager

echo "== CPU per second on an animated page, visible and minimised (ms of CPU per second)"
: >events
python3 "$bench/cpu_use.py" --results results.json quill events "$seconds" "$build/app/quill"
: >events
python3 "$bench/cpu_use.py" --results results.json "plain WebKit view" events "$seconds" \
  "$build/bench/plain_webkit_view" "$start_url"
echo "== Quill beside the plain view (ratio below 1: Quill uses less)"
python3 "$bench/cpu_use.py" --summary results.json
