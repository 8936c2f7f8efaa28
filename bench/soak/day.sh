#!/usr/bin/env bash
# A day of use, by hand (not in CI): the real program and a plain on-screen WebKit view side by side
# on a page that behaves like a chat or mail client, served by the local HTTPS fake of the service,
# with a desktop notification server on the session bus; prints the memory of every process after
# the run beside the figure after EARLY minutes, and the CPU per second of both.
# Usage: day.sh BUILD_DIR START_URL [MINUTES] [EARLY]   (60 and 5 when not said)
set -euo pipefail
build=$(realpath "$1")
start_url=$2
minutes=${3:-60}
early=${4:-5}
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder day
trust_start_address "$start_url"
start_fake_service "$port" "$bench/day_page.html"

start_display_and_bus $((800 + RANDOM % 100))
# Debian's interpreter: its GObject bindings (python3-gi) are the ones installed.
/usr/bin/python3 "$here/../support/notification_server.py" notifications \
  >notification_server.out 2>&1 &
pids+=($!)
notifications_ready() { grep -qx ready notification_server.out; }
for i in $(seq 100); do notifications_ready && break; sleep 0.1; done
notifications_ready || {
  echo "the notification server did not start:" >&2
  cat notification_server.out >&2
  exit 1
}
# A profile of its own, in which the user has already let the site show notifications.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache \
  XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_DATA_HOME/quill"
origin=https://$host
[ "$port" = 443 ] || origin=$origin:$port
printf '[Notifications]\nAllowed=%s;\n' "$origin" >"$XDG_DATA_HOME/quill/notification-permissions"

echo "== a day of use: $minutes min, Quill beside a plain WebKit view on a chat-like page"
python3 "$bench/day.py" events notifications "$minutes" "$early" "$build/app/quill" \
  "$build/bench/plain_webkit_view" "$start_url?view"
