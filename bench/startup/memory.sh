#!/usr/bin/env bash
# Where the memory goes: Quill and the plain on-screen WebKit view on the same page served by the
# local HTTPS fake of the service, each run twice (the second shown, as in startup.sh), with the
# PSS of each process's largest mappings once the page shows. With HEAPTRACK=1, Quill runs a third
# time under heaptrack and the allocations it still holds at the end are printed by where they
# were made. Figures are printed, never judged.
# Usage: memory.sh BUILD_DIR START_URL [TOP]
set -euo pipefail
build=$(realpath "$1")
start_url=$2
top=${3:-15}
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

source "$here/private_service.sh"
# A network of its own too: the fake's port is free whatever else runs on the machine.
run_privately "$0" "$@"
private_loopback
enter_work_folder memory
trust_start_address "$start_url"
start_fake_service "$port"

start_display_and_bus $((800 + RANDOM % 100))

geometry=440,162,400,700
measure_both() {  # results file, extra measure.py options...
  local results=$1
  shift
  python3 "$bench/measure.py" --wait-ms 10000 --results "$results" "$@" quill "$geometry" \
    "$build/app/quill"
  python3 "$bench/measure.py" --results "$results" "$@" "plain WebKit view" "$geometry" \
    "$build/bench/plain_webkit_view" "$start_url"
}
measure_both "$work/first-run.json" >/dev/null
echo "== memory, each subject's second run; load average: $(cut -d' ' -f1-3 /proc/loadavg)"
measure_both "$work/results.json" --mappings "$top"
echo "== Quill beside the plain view, from this run (ratio below 1: Quill needs less)"
python3 "$bench/summary.py" "$work/results.json"

if [ -n "${HEAPTRACK:-}" ]; then
  echo "== Quill's heap under heaptrack: what it still holds once the page shows, by where it was made"
  python3 "$bench/measure.py" --wait-ms 10000 --terminate quill "quill (heaptrack)" "$geometry" \
    heaptrack -o "$work/quill.heaptrack" "$build/app/quill" >/dev/null
  heaptrack_print --print-leaks 1 --print-peaks 0 --print-allocators 0 --print-temporary 0 \
    --peak-limit "$top" "$work"/quill.heaptrack.*
fi
