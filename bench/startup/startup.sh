#!/usr/bin/env bash
# Start-up figures of Quill beside a plain on-screen WebKit view and `chromium --app`, on the same
# page served by the local HTTPS fake of the service. Figures are printed, never judged.
# Usage: startup.sh BUILD_DIR START_URL [ROUNDS]   (3 when not said)
set -euo pipefail
build=$(realpath "$1")
start_url=$2
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

if [ -z "${QUILL_PRIVATE_RUN:-}" ]; then
  command -v chromium >/dev/null || {
    echo "startup: installing chromium for the comparison"
    DEBIAN_FRONTEND=noninteractive apt-get install -y chromium >/dev/null
  }
fi

source "$here/private_service.sh"
# A network of its own: the fake service's port is this run's, whatever else runs on the machine.
run_privately "$0" "$@"
private_loopback
enter_work_folder startup
trust_start_address "$start_url"
# The test page, telling the fake service when its load event comes.
sed 's|<script>|<script>\n  addEventListener("load", () => fetch("/loaded", {method: "POST"}));|' \
  "$here/page.html" >page.html
start_fake_service "$port" "$PWD/page.html"

start_display_and_bus $((800 + RANDOM % 100))

geometry=440,162,400,700
rounds=${3:-3}
# Each subject runs once before the figures are taken: the first program of a session has services
# of the session bus started (the accessibility bus among them; Quill's first run waits some 300 ms
# more for them than its second) and reads the toolkit's files from disk, costs a desktop in use
# has already paid. Then the subjects take turns, round after round, so that a spell of load on
# the machine falls on all of them.
measure_all() {  # results file
  python3 "$bench/measure.py" --wait-ms 10000 --events events --results "$1" quill "$geometry" \
    env G_MESSAGES_DEBUG=Quill "$build/app/quill"
  python3 "$bench/measure.py" --events events --results "$1" "plain WebKit view" "$geometry" \
    "$build/bench/plain_webkit_view" "$start_url"
  python3 "$bench/measure.py" --events events --results "$1" "chromium --app" "$geometry" \
    chromium --no-sandbox --no-first-run --ignore-certificate-errors \
    --user-data-dir="$work/chromium" --window-position=440,162 --window-size=400,700 \
    --app="$start_url"
}
measure_all "$work/first-run.json" >/dev/null
results=$work/results.json
for round in $(seq "$rounds"); do
  # Quill's own trace (its steps from launch, on the monotonic clock) follows its figures.
  echo "== start-up, round $round of $rounds (Quill's page figures are given without its 10 s" \
    "wait; load average $(cut -d' ' -f1-3 /proc/loadavg))"
  measure_all "$results"
done
echo "== Quill beside each, from this run (ratio below 1: Quill needs less)"
python3 "$bench/summary.py" "$results"
