#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb, one 1280 × 1024 screen). A test that moves the
# real pointer, reads back the screen or needs the input focus is then alone on its screen: a window
# of a test running beside it can neither cover its window nor take its clicks or its focus.
# Usage: own_display.sh COMMAND...
set -euo pipefail
dir=$(mktemp -d /tmp/quill-own-display.XXXXXX)
mkfifo "$dir/ready"
# The server picks a free display itself and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/ready" >"$dir/xvfb.log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$dir"' EXIT
if ! read -r -t 10 n <"$dir/ready" || [ -z "$n" ]; then
  echo "own_display: Xvfb did not start within 10 s:" >&2
  cat "$dir/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$n" "$@"
