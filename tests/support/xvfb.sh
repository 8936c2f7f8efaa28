# Sourced: start_xvfb FIRST [SIZE] starts an X server (Xvfb) on the first free display number from
# FIRST on and exports DISPLAY; its process id is in `xvfb_pid`. Two runs on one machine may try the
# same number at once: the server that takes the display's lock file is the one that answers, so a
# number counts as ours only once its lock names our server.
start_xvfb() {  # first display number, screen size (1280x1024)
  local n=$1 tries i
  for ((tries = 0; tries < 20; tries++, n++)); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${2:-1280x1024}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for i in $(seq 100); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if [ "$(tr -d ' \n' 2>/dev/null <"/tmp/.X$n-lock")" = "$xvfb_pid" ] &&
        DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=":$n"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  echo "Xvfb did not start on any display from :$1 to :$((n - 1))" >&2
  return 1
}
