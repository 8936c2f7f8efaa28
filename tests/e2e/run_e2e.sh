#!/usr/bin/env bash
# The whole program end to end: the real program under Xvfb, with the real plug-in, against a local
# HTTPS fake of the service on the start address's host. The fake's certificate comes from a CA
# made here; only this run's private mount namespace trusts it and resolves the host to 127.0.0.1,
# and its private network namespace has the fake's port free whatever else runs on the machine.
# Usage: run_e2e.sh PROGRAM START_URL
set -euo pipefail
program=$(realpath "$1")
start_url=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder e2e
# The work folder is kept, for a look at a failed run.
cleanup() {
  stop_started
  [ -z "${planted:-}" ] || rm -f "$planted"
}
trap cleanup EXIT
echo "e2e: working in $work"

source "$here/checks.sh"

trust_start_address "$start_url"

start_display_and_bus $((500 + RANDOM % 300))
# The desktop's notification server on that bus, recording what the program sends it. Debian's
# interpreter: its GObject bindings (python3-gi) are the ones installed.
/usr/bin/python3 "$here/../support/notification_server.py" notifications >notification_server.out 2>&1 &
pids+=($!)
wait_for 10 grep -qx ready notification_server.out
# The program's profile is this run's own: nothing remembered from another run.
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

start_fake_service "$port"

# The window is 400 × 700, centred on the 1280 × 1024 screen.
geometry=440,162,400,700
wx=440
wy=162
mkdir shots
python3 "$here/screen.py" watch "$geometry" shots 90 >shots/watch.out &
watcher=$!
pids+=($watcher)
"$program" >program.out 2>program.err &
program_pid=$!
pids+=($program_pid)

phase_seen() { grep -qx "$1" shots/phases 2>/dev/null; }
import_phase() {  # name: takes a screenshot and prints its phase
  import -window root -depth 8 "shots/$1.import.ppm" && python3 "$here/screen.py" phase "shots/$1.import.ppm" "$geometry"
}
is_phase() { [ "$(import_phase "$1")" = "$1" ]; }

# Under the sanitizers, on a busy machine, the window may take half a minute to come.
wait_for 60 phase_seen spinner || true
check "the spinner, on a screenshot" is_phase spinner
wait_for 30 phase_seen page || true
wait "$watcher" || true
echo "e2e: phases seen: $(tr '\n' ' ' <shots/phases)"
phases_in_order() { grep -v -x -e blank -e other shots/phases | uniq | tr '\n' ' ' | grep -qx 'not-init spinner page '; }
check "\"not init\", then the spinner, then the page" phases_in_order
check "the page, on a screenshot" is_phase page
# The program's window: mapped, of the program, and of its class (set when GTK realises it).
program_window() {
  xdotool search --onlyvisible --pid "$program_pid" --class '^org\.quill\.Quill$' 2>/dev/null | head -1
}
window_geometry() {
  local id
  id=$(program_window) && [ -n "$id" ] &&
    xdotool getwindowgeometry "$id" | tr -s ' ' | grep -q "Position: $wx,$wy" &&
    xdotool getwindowgeometry "$id" | grep -q "Geometry: 400x700"
}
check "a 400 × 700 window centred on the screen" wait_for 10 window_geometry
gtk_conventions() {
  local id
  id=$(program_window) && [ -n "$id" ] &&
    xprop -id "$id" _NET_WM_ICON | grep -q 'CARDINAL' &&
    xprop -id "$id" _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0, 0x0'
}
check "an application class, a window icon and no title bar" wait_for 10 gtk_conventions

received() { grep -F "$1" events | grep -qF "$2"; }
check "the page's \"Print\" reaches stdout" wait_for 10 grep -qx "hello from the login page" program.out
check "its promise resolves with the acknowledgement" \
  wait_for 10 received '"/ack"' "\"body\": \"{'code':'200','message':'print succeed!'}\""
check "the start-up evaluation's result reaches stdout" wait_for 10 grep -qx "abc:test" program.out
check "the page's sound loads" wait_for 10 received '"/sound"' '"body": "loaded 0.5"'

# A tooltip near the pointer: hover the element with a title. The first tooltip event makes the
# surface's tooltip, anchored at the window's corner until the pointer moves over the surface; from
# then on it follows the pointer. So hover until it shows, leave until it goes, and hover again.
tooltip_at() {  # x y in the window: a tooltip box starts right of and below that point
  import -window root -depth 8 shots/tooltip.import.ppm
  [ "$(python3 "$here/screen.py" tooltip shots/tooltip.import.ppm $((wx + $1)),$((wy + $2)))" != none ]
}
no_tooltip_at() { ! tooltip_at "$@"; }
xdotool mousemove --sync $((wx + 200)) $((wy + 600))
xdotool mousemove --sync $((wx + 60)) $((wy + 350))
check "the first tooltip shows" wait_for 10 tooltip_at 0 0
xdotool mousemove --sync $((wx + 200)) $((wy + 600))
check "it goes when the pointer leaves" wait_for 10 no_tooltip_at 0 0
xdotool mousemove --sync $((wx + 58)) $((wy + 348))
xdotool mousemove --sync $((wx + 60)) $((wy + 350))
check "a tooltip drawn near the pointer" wait_for 10 tooltip_at 60 350

# The login form, filled in with real X input; typing waits until the page says the field has the
# focus, and the next click until the page has the text, as a user sees it before going on (the
# engine queues keys and clicks apart: under load a key typed just before a click reached the page
# after it).
focused() { received '"/focused"' "\"body\": \"$1\""; }
typed() { received '"/typed"' "\"body\": \"$1\""; }
xdotool mousemove --sync $((wx + 190)) $((wy + 170)) click 1
check "a click gives the user field the focus" wait_for 10 focused user
xdotool type --delay 40 alice
check "the user name is typed" wait_for 10 typed user=alice
xdotool mousemove --sync $((wx + 190)) $((wy + 230)) click 1
check "a click gives the password field the focus" wait_for 10 focused pass
xdotool type --delay 40 's3cret'
check "the password is typed" wait_for 10 typed pass=s3cret
xdotool mousemove --sync $((wx + 190)) $((wy + 290)) click 1
check "the login form's POST reaches the service" \
  wait_for 10 received '"POST", "path": "/fr/application/login"' '"body": "user=alice&pass=s3cret"'

# The answer to the POST is the same tall page, loaded once its "Print" is acknowledged a second
# time.
acknowledged_twice() { [ "$(grep -cF '"/ack"' events)" -ge 2 ]; }
check "the answer to the POST loads" wait_for 10 acknowledged_twice

# Notifications: the page asks on a click, the question comes over the window, and a real click
# on its "Allow" (the right half of the dialog's button row) lets the page show one.
xdotool mousemove --sync $((wx + 190)) $((wy + 420)) click 1
question() { xdotool search --onlyvisible --name '^Notifications$' 2>/dev/null | head -1; }
question_shown() { [ -n "$(question)" ]; }
check "the page's request asks the user in a dialog" wait_for 10 question_shown
allow() {
  local id geometry x y w h
  id=$(question) && [ -n "$id" ] || return 1
  geometry=$(xdotool getwindowgeometry "$id" | tr -s ' ')
  read -r x y < <(echo "$geometry" | sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  read -r w h < <(echo "$geometry" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p')
  xdotool mousemove --sync $((x + w * 3 / 4)) $((y + h - 20)) click 1
}
allow || true
check "Allow reaches the page" wait_for 10 received '"/notification-permission"' '"body": "granted"'
check "and is remembered in the profile" \
  wait_for 10 grep -q "^Allowed=https://$host" "$work/data/quill/notification-permissions"
notified() {
  grep -F '"call": "Notify"' notifications | grep -F '"summary": "Nouveau message"' |
    grep -qF '"body": "De Anne : on d\u00e9jeune ?\nConnexion"'
}
check "the notification reaches the desktop with its title, its body and the page's title" \
  wait_for 10 notified
check "the page hears it was shown" wait_for 10 received '"/notification-shown"' '"body"'
notification_id=$(grep -F '"call": "Notify"' notifications | tail -1 |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["id"])' 2>/dev/null || echo 0)
gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
  --method org.quill.TestRecorder.Click "$notification_id" >/dev/null || true
check "a click on it reaches the page" wait_for 10 received '"/notification-clicked"' '"body"'
check "and the page's close() closes it" wait_for 10 received '"/notification-closed"' '"body"'

# The page's own GL, at a click. The program paints the page's frames with cairo: the GL driver
# (with Mesa's, LLVM) is the web process's alone.
xdotool mousemove --sync $((wx + 190)) $((wy + 480)) click 1
check "the page's WebGL draws" wait_for 10 received '"/webgl"' '"body": "0,255,0,255"'
no_gl_driver() { ! grep -qE '/dri/|libLLVM|libGLX_mesa|libEGL_mesa' "/proc/$program_pid/maps"; }
check "the program's own process has no GL driver loaded" no_gl_driver

# A wheel scroll moves the page.
xdotool mousemove --sync $((wx + 200)) $((wy + 500))
xdotool click --repeat 3 --delay 100 5
check "a wheel scroll moves the page" wait_for 10 received '"/scrolled"' '"body"'

# The page's process runs in the engine's sandbox, which shows it nothing of the home folder.
planted="$HOME/.quill-e2e-planted-$$"
echo "not for the page" >"$planted"
check "the page's process runs in the sandbox and cannot see a file in the home folder" \
  python3 "$here/sandboxed.py" "$program_pid" "$planted"

# A second start brings the first window to the front instead of opening another.
second_start() {
  timeout 20 "$program" >second.out 2>&1 &&
    [ "$(xdotool search --onlyvisible --class org.quill.Quill | wc -l)" -eq 1 ] &&
    kill -0 "$program_pid"
}
check "a second start opens no second window" second_start
own_lines_only() { ! grep -vx -e "hello from the login page" -e "abc:test" program.out; }
check "stdout carries only the program's own lines" own_lines_only
# GTK's and GLib's own complaints about the program (an invalid cast, a failed assertion) say
# "quill-WARNING" or "quill-CRITICAL"; the engine's processes and the accessibility bus are not ours.
no_warnings() { ! grep -E '^\(quill:[0-9]+\): [A-Za-z-]*(WARNING|CRITICAL) \*\*' program.err | grep -v 'dbind-WARNING'; }
check "stderr has no warning of the program's own" no_warnings

# The window's own close button, clicked as a user does, ends the program with status 0. Under the
# sanitizers the leak check runs then, and a leak of our own code makes the status non-zero.
xdotool mousemove --sync $((wx + 385)) $((wy + 15)) click 1
ended() { ! kill -0 "$program_pid" 2>/dev/null; }
check "the window's close button ends the program" wait_for 60 ended
exit_status=0
wait "$program_pid" || exit_status=$?
check "it ends with status 0 (under the sanitizers: no leak and no error of our own)" \
  test "$exit_status" -eq 0
no_sanitizer_report() { ! grep -qE '^(==[0-9]+==ERROR|SUMMARY): (Address|Leak|UndefinedBehavior)Sanitizer' program.err; }
check "no sanitizer report" no_sanitizer_report

if [ "$failed" -gt 0 ]; then
  echo "--- program stdout"; cat program.out
  echo "--- program stderr"; tail -150 program.err
  echo "--- service events"; cat events
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
