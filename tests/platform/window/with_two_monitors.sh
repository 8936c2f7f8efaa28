#!/usr/bin/env bash
# Runs a command on a private X server with two monitors side by side (the second at 1280,0).
# Usage: with_two_monitors.sh X_TWO_MONITORS_TOOL COMMAND...
set -euo pipefail
tool=$1
shift
[ -x "$tool" ] || { echo "with_two_monitors: $tool not found" >&2; exit 2; }
n=$((300 + RANDOM % 200))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
pid=$("$tool" ":$n")
trap 'kill "$pid" 2>/dev/null || true' EXIT
# A first full query settles the server's outputs; clients that connect before it see one monitor.
DISPLAY=":$n" xrandr >/dev/null
DISPLAY=":$n" QUILL_TEST_MONITORS=2 "$@"
