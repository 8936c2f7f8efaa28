#!/usr/bin/env bash
# Start-up figures of Quill beside a plain on-screen WebKit view and `chromium --app`, on the same
# page served by the local HTTPS fake of the service. Figures are printed, never judged.
# Usage: startup.sh BUILD_DIR START_URL
set -euo pipefail
build=$(realpath "$1")
start_url=$2
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

if [ -z "${QUILL_BENCH_PRIVATE:-}" ]; then
  command -v chromium >/dev/null || {
    echo "startup: installing chromium for the comparison"
    DEBIAN_FRONTEND=noninteractive apt-get install -y chromium >/dev/null
  }
  exec unshare --mount --propagation private env QUILL_BENCH_PRIVATE=1 bash "$0" "$@"
fi

source "$here/private_service.sh"
enter_work_folder startup
trust_start_address "$start_url"
start_fake_service "$port"

start_display_and_bus $((800 + RANDOM % 100))

geometry=440,162,400,700
# Each subject runs twice, and the second run is the one shown: the first program of a session
# has services of the session bus started (the accessibility bus among them; Quill's first run
# waits some 300 ms more for them than its second) and reads the toolkit's files from disk, costs
# a desktop in use has already paid.
measure_all() {  # results file
  python3 "$bench/measure.py" --wait-ms 10000 --results "$1" quill "$geometry" \
    env G_MESSAGES_DEBUG=Quill "$build/app/quill"
  python3 "$bench/measure.py" --results "$1" "plain WebKit view" "$geometry" \
    "$build/bench/plain_webkit_view" "$start_url"
  python3 "$bench/measure.py" --results "$1" "chromium --app" "$geometry" chromium --no-sandbox \
    --no-first-run --ignore-certificate-errors --user-data-dir="$work/chromium" \
    --window-position=440,162 --window-size=400,700 --app="$start_url"
}
measure_all "$work/first-run.json" >/dev/null
# Quill's own trace (its steps from launch, on the monotonic clock) follows its figures.
echo "== start-up, each subject's second run (Quill's page frame is given without its 10 s wait)"
results=$work/results.json
measure_all "$results"
echo "== Quill beside each, from this run (ratio below 1: Quill needs less)"
python3 "$bench/summary.py" "$results"
