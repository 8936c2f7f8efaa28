#!/usr/bin/env bash
# A page asks for the microphone in the real program under a window manager: a sound server of the
# run's own (PulseAudio, one silent source) is the microphone the engine finds. The question is
# answered with real X clicks (tests/e2e/microphone.py), remembered at the next start, and a
# refusal on another profile, the program in French, reaches the page as one.
# Usage: run_microphone_e2e.sh PROGRAM START_URL
set -euo pipefail
program=$(realpath "$1")
start_url=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder microphone
trap stop_started EXIT  # the work folder stays, with the screenshots
echo "microphone e2e: working in $work"
trust_start_address "$start_url"

# The accessibility bus and the sound server keep their sockets in the runtime folder.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
start_display_and_bus $((600 + RANDOM % 100))
unset NO_AT_BRIDGE
start_window_manager
start_fake_service "$port" "$here/microphone_page.html"

# The sound server's state and cookie go to a home of the run's own.
HOME="$work/home" pulseaudio --daemonize=no --exit-idle-time=-1 --disable-shm -n \
  -L "module-native-protocol-unix auth-anonymous=1" \
  -L "module-null-source source_name=quill_test_microphone" >pulseaudio.log 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/pulse/native" ] || { echo "PulseAudio did not start:" >&2; cat pulseaudio.log >&2; exit 1; }

status=0
for step in allow remembered block; do
  profile=$work/profile language=C.UTF-8
  [ "$step" = block ] && profile=$work/other-profile language=fr_FR.UTF-8
  env XDG_DATA_HOME="$profile/data" XDG_CACHE_HOME="$profile/cache" LANG=$language LANGUAGE= \
    LC_ALL= LC_MESSAGES= "$program" >"$step.out" 2>"$step.err" &
  pid=$!
  pids+=("$pid")
  /usr/bin/python3 "$here/microphone.py" "$pid" events "$step" || {
    status=1
    echo "--- program stderr ($step)"
    tail -40 "$step.err"
  }
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
done
echo "--- the profile's answers"
cat "$work/profile/data/quill/media-permissions" || status=1
exit $status
