#!/usr/bin/env bash
# Runs a command on a private X server with two monitors side by side (the second at 1280,0).
# Usage: with_two_monitors.sh COMMAND...
set -euo pipefail
helper="$(cd "$(dirname "$0")/../../support" && pwd)/x_two_monitors.sh"
n=$((300 + RANDOM % 200))
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
pid=$(bash "$helper" ":$n")
trap 'kill "$pid" 2>/dev/null || true' EXIT
DISPLAY=":$n" QUILL_TEST_MONITORS=2 "$@"
