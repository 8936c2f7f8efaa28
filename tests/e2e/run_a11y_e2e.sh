#!/usr/bin/env bash
# What a screen reader finds in the real program: tests/e2e/a11y_tree.py reads the program's tree
# over AT-SPI while it starts and once the login page (tests/e2e/a11y_page.html, served by the
# local HTTPS fake of the service in private mount and network namespaces, as run_e2e.sh) shows,
# and clicks, types and tabs into it with real X events, while Orca reads it.
# Usage: run_a11y_e2e.sh PROGRAM START_URL
set -euo pipefail
program=$(realpath "$1")
start_url=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder a11y

trust_start_address "$start_url"

# The accessibility bus is started on the session bus's demand and keeps its socket in the
# runtime folder, which lives as long as the run: the engine's sandbox gives up on a bus whose
# folder has gone.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
start_display_and_bus $((800 + RANDOM % 100))
unset NO_AT_BRIDGE
start_fake_service "$port" "$here/a11y_page.html"

# A screen reader, as a user would run one: Orca, with no speech or braille device; what it would
# say goes to its debug log, which the checks read. The log is its terminal (script(1)), so that
# each line is written as it comes and not when a buffer fills.
mkdir orca-prefs
script --quiet --flush --command "/usr/bin/python3 /usr/bin/orca --disable speech \
  --disable braille --disable braille-monitor --user-prefs '$work/orca-prefs' \
  --debug-file /dev/stdout" orca.log >orca.out 2>&1 </dev/null &
pids+=($!)
orca_on() { grep -aqF 'ORCA: Startup complete' orca.log 2>/dev/null; }
for i in $(seq 300); do orca_on && break; sleep 0.1; done
orca_on || { echo "Orca did not start within 30 s:" >&2; tail -20 orca.out >&2; exit 1; }

"$program" >program.out 2>program.err &
pids+=($!)
status=0
/usr/bin/python3 "$here/a11y_tree.py" "$!" "$work/orca.log" || status=1
if [ $status -ne 0 ]; then
  echo "--- program stderr"
  tail -40 program.err
  echo "--- what Orca said"
  grep -aF "SPEECH OUTPUT" orca.log | tail -20
fi
exit $status
