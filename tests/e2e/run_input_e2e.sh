#!/usr/bin/env bash
# Real X input into the real program: tests/e2e/input_table.py types and clicks with xdotool into
# tests/e2e/input_page.html, served as the start page by the local HTTPS fake of the service (in
# private mount and network namespaces, as run_e2e.sh), and
# reads back what the page received. With QUILL_INPUT_REFERENCE=PROGRAM it also runs the table on
# that program (a plain on-screen WebKit view: bench's plain_webkit_view), for comparison only.
# Usage: run_input_e2e.sh PROGRAM START_URL [ROW...]
set -euo pipefail
program=$(realpath "$1")
start_url=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$program" "$start_url" "$@"
private_loopback

enter_work_folder input

trust_start_address "$start_url"

start_display_and_bus $((300 + RANDOM % 200))

# The window is managed, as on a desktop: minimised, restored, on another workspace, focused.
start_window_manager

start_fake_service "$port" "$here/input_page.html"

# Downloads go to this run's own folder, not the machine's.
mkdir -p "$work/config"
echo "XDG_DOWNLOAD_DIR=\"$work/downloads\"" >"$work/config/user-dirs.dirs"
export XDG_CONFIG_HOME="$work/config" QUILL_E2E_DOWNLOADS="$work/downloads"

# Links to other sites go to this run's recording default browser, which notes each address.
mkdir -p "$work/data/applications"
printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/opened" >"$work/record.sh"
chmod +x "$work/record.sh"
printf '[Desktop Entry]\nType=Application\nName=Recorder\nExec=%s %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n' \
  "$work/record.sh" >"$work/data/applications/quill-e2e-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/http=quill-e2e-browser.desktop\nx-scheme-handler/https=quill-e2e-browser.desktop\n' \
  >"$work/config/mimeapps.list"
export XDG_DATA_HOME="$work/data" QUILL_E2E_OPENED="$work/opened"

status=0
run_table() {  # label, then the command that shows the page
  local label=$1
  shift
  : >events
  "$@" >"$label.out" 2>"$label.err" &
  local pid=$!
  pids+=($pid)
  echo "== $label"
  python3 "$here/input_table.py" events "$pid" "${rows[@]}" || status=1
  kill "$pid" 2>/dev/null || true
  if [ $status -ne 0 ]; then
    echo "--- $label stderr"
    tail -30 "$label.err"
  fi
}
rows=("$@")
run_table quill "$program"
if [ -n "${QUILL_INPUT_REFERENCE:-}" ]; then
  reference_status=$status
  run_table plain-view "$QUILL_INPUT_REFERENCE" "$start_url" || true
  status=$reference_status
fi
exit $status
