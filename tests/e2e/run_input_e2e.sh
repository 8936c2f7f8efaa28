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
  # The program's debug lines too, which a row may wait for (the plain view writes none).
  G_MESSAGES_DEBUG=Quill "$@" >"$label.out" 2>"$label.err" &
  local pid=$!
  pids+=($pid)
  echo "== $label"
  QUILL_E2E_PROGRAM_LOG="$PWD/$label.err" python3 "$here/input_table.py" events "$pid" \
    "${rows[@]}" || status=1
  kill "$pid" 2>/dev/null || true
  if [ $status -ne 0 ]; then
    echo "--- $label stderr"
    tail -30 "$label.err"
  fi
}
rows=("$@")
# GTK's own input method, as in a session that runs no input method daemon: where IBus's GTK module
# is installed, GTK would otherwise take it, and without its daemon it has no Ctrl+Shift+U.
export GTK_IM_MODULE=gtk-im-context-simple
run_table quill "$program"
if [ -n "${QUILL_INPUT_REFERENCE:-}" ]; then
  reference_status=$status
  run_table plain-view "$QUILL_INPUT_REFERENCE" "$start_url" || true
  status=$reference_status
fi
# With an input method daemon, as a desktop session has it: IBus on the run's display, its address,
# settings (a key file: the engines never change the keyboard layout a row sets, and Japanese
# starts in hiragana) and cache in the run's own folders, the program told by GTK_IM_MODULE. The
# IBus rows of the table run there (input_table.py --ibus), when no rows or some of them are named.
start_ibus() {
  mkdir -p "$work/config/glib-2.0/settings" "$work/cache" "$work/home"
  printf '%s\n' '[org/freedesktop/ibus/general]' 'use-system-keyboard-layout=true' \
    '[org/freedesktop/ibus/engine/anthy/common]' 'input-mode=0' \
    >"$work/config/glib-2.0/settings/keyfile"
  export XDG_CACHE_HOME="$work/cache"
  # Debian's engines are scripts for Debian's Python, whatever python3 comes first in PATH; the
  # Japanese one keeps its dictionaries in a home folder.
  HOME="$work/home" PATH=/usr/bin:/bin:$PATH GSETTINGS_BACKEND=keyfile ibus-daemon --config=disable \
    --emoji-extension=disable --cache=none --timeout=120000 >ibus.log 2>&1 &
  pids+=($!)
  # The program's input method; not the panel's, which is a GTK program of IBus's own.
  export GTK_IM_MODULE=ibus
  # Until the daemon answers that its engine is anthy, one request a second: a request made while
  # another waits cancels it, and the command's status does not tell whether the engine was taken.
  local i
  for i in $(seq 120); do
    ibus engine anthy 2>/dev/null || true
    [ "$(ibus engine 2>/dev/null)" != anthy ] || return 0
    sleep 1
  done
  echo "IBus did not start its engine:" >&2
  cat ibus.log >&2
  return 1
}
if [ ${#rows[@]} -eq 0 ] || printf '%s\n' "${rows[@]}" | grep -q '^IBus: '; then
  start_ibus
  rows=(--ibus "$@")
  run_table quill-ibus "$program"
  if [ -n "${QUILL_INPUT_REFERENCE:-}" ]; then
    reference_status=$status
    run_table plain-view-ibus "$QUILL_INPUT_REFERENCE" "$start_url" || true
    status=$reference_status
  fi
fi
exit $status
