#!/usr/bin/env bash
# The program's own texts in the user's language, in the real program under a window manager:
# tests/e2e/language.py opens its context menu, a page's alert and its find bar with real X
# events and reads them over AT-SPI, once in French and once in English.
# Usage: run_language_e2e.sh PROGRAM START_URL
set -euo pipefail
program=$(realpath "$1")
start_url=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder language
trap stop_started EXIT

trust_start_address "$start_url"

# The accessibility bus keeps its socket in the runtime folder, which lives as long as the run.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
start_display_and_bus $((700 + RANDOM % 100))
unset NO_AT_BRIDGE
start_window_manager
start_fake_service "$port" "$here/language_page.html"

status=0
for language in fr en; do
  # Each run with a profile of its own: nothing remembered from the other.
  export XDG_DATA_HOME="$work/$language/data" XDG_CACHE_HOME="$work/$language/cache"
  if [ "$language" = fr ]; then
    env LANG=fr_FR.UTF-8 LANGUAGE=fr LC_ALL= LC_MESSAGES= "$program" \
      >"$language.out" 2>"$language.err" &
  else
    env LANG=C.UTF-8 LANGUAGE= LC_ALL= LC_MESSAGES= "$program" >"$language.out" 2>"$language.err" &
  fi
  pid=$!
  pids+=("$pid")
  /usr/bin/python3 "$here/language.py" "$pid" "$language" || {
    status=1
    echo "--- program stderr ($language)"
    tail -40 "$language.err"
  }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
exit $status
