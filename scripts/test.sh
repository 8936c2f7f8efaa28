#!/usr/bin/env bash
# Sets up and builds Quill, then runs every test: once as built, once under ASan + UBSan, and a short
# bounded run of each fuzz target. Starts its own X server when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh asan fuzz

cleanup=()
trap 'for ((i = ${#cleanup[@]} - 1; i >= 0; i--)); do eval "${cleanup[i]}"; done' EXIT

if [ -z "${DISPLAY:-}" ]; then
  source tests/support/xvfb.sh
  start_xvfb $((90 + RANDOM % 100))
  cleanup+=("kill $xvfb_pid 2>/dev/null || true")
fi

# One session bus for the whole run, its runtime folder kept until the end: the engine's sandbox
# hands the accessibility bus on to the page's process, and a bus that a test started on demand
# would go on pointing into that test's removed folders.
XDG_RUNTIME_DIR=$(mktemp -d /tmp/quill-test-runtime-XXXXXX)
export XDG_RUNTIME_DIR
cleanup+=("rm -rf '$XDG_RUNTIME_DIR'")
eval "$(dbus-launch --sh-syntax)"
cleanup+=("kill $DBUS_SESSION_BUS_PID 2>/dev/null || true")

# GTK's own input method, as in a session that runs no input method daemon: with IBus's GTK module
# installed GTK would take it, and it behaves otherwise without its daemon. The IBus rows start one.
export GTK_IM_MODULE=gtk-im-context-simple

status=0
echo "== tests"
ctest --test-dir build --output-on-failure || status=1
echo "== tests under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -LE no-sanitizer || status=1
echo "== fuzzing"
bash fuzz/run.sh build-fuzz || status=1
exit $status
