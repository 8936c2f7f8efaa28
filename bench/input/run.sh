#!/usr/bin/env bash
# Key latency of Quill beside a plain on-screen WebKit view in the same run: an X key press to the
# page's keydown, on bench/input/key_page.html served by the local HTTPS fake of the service.
# Usage: run.sh BUILD_DIR START_URL [PRESSES]
set -euo pipefail
build=$(realpath "$1")
start_url=$2
presses=${3:-200}
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder bench
trust_start_address "$start_url"
start_fake_service "$port" "$bench/key_page.html"

start_display_and_bus $((700 + RANDOM % 100))

echo "== key latency (target: Quill within 2 ms of the plain view)"
: >events
python3 "$bench/key_latency.py" quill events "$presses" "$build/app/quill"
: >events
python3 "$bench/key_latency.py" "plain WebKit view" events "$presses" \
  "$build/bench/plain_webkit_view" "$start_url"
