#!/usr/bin/env bash
# The real program on Wayland, against the local HTTPS fake of the service (in private mount and
# network namespaces, as run_e2e.sh): weston runs nested in this run's X server, and the program is
# its client with no X display at all. xdotool into weston's X window reaches the program as real
# Wayland input through weston's seat; the view is found on weston's own screenshots.
# Usage: run_wayland_e2e.sh PROGRAM START_URL (QUILL_INPUT_REFERENCE: see the drag rows below)
set -euo pipefail
program=$(realpath "$1")
start_url=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder wayland

source "$here/checks.sh"

trust_start_address "$start_url"

# Weston wants its runtime folder private to its user; the session bus and the program use it too.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Room for weston's window at scale 2, which has twice the pixels of its output.
start_display_and_bus $((800 + RANDOM % 100)) 2048x1800
start_fake_service "$port" "$here/input_page.html"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
# Downloads go to this run's own folder, not the machine's.
mkdir -p "$work/config" shots
echo "XDG_DOWNLOAD_DIR=\"$work/downloads\"" >"$work/config/user-dirs.dirs"
export QUILL_E2E_DOWNLOADS="$work/downloads"
# GTK's own input method, as in a session that runs no input method daemon (see run_input_e2e.sh).
export GTK_IM_MODULE=gtk-im-context-simple

socket=
weston=
start_weston() {  # name, then weston's backend options; exports WAYLAND_DISPLAY for the tools
  socket=$1
  shift
  # No idle blanking or locking: the run's screenshots must show the page.
  weston --socket="$socket" --idle-time=0 --use-pixman --debug "$@" >"weston-$socket.log" 2>&1 &
  weston=$!
  pids+=($weston)
  wait_for 10 test -S "$XDG_RUNTIME_DIR/$socket" || {
    echo "weston did not start:" >&2
    cat "weston-$socket.log" >&2
    return 1
  }
  export WAYLAND_DISPLAY=$socket
}

quill=
start_quill() {  # label; the program on the current weston, with no X display
  : >events
  env -u DISPLAY GDK_BACKEND=wayland "$program" >"$1.out" 2>"$1.err" &
  quill=$!
  pids+=($quill)
}

loaded() {  # prints the page's last "loaded" record once it is there
  python3 - events <<'EOF'
import json, sys
logged = [json.loads(r['body']) for r in map(json.loads, open(sys.argv[1])) if r['path'] == '/log']
loaded = [e for e in logged if e['ev'] == 'loaded']
if not loaded:
    sys.exit(1)
print(json.dumps(loaded[-1]))
EOF
}
wait_loaded() {  # the spinner's ten seconds come first
  wait_for 60 loaded >/dev/null && loaded >loaded.json
}
field() {  # key of loaded.json, as JSON
  python3 -c 'import json, sys; print(json.dumps(json.load(open("loaded.json"))[sys.argv[1]]))' "$1"
}

corner() {  # prints X,Y,W,H of the view's corner mark on a screenshot of weston's output
  local shot
  shot=$(mktemp -d shots/XXXXXX)
  (cd "$shot" && weston-screenshooter >/dev/null 2>&1) || return 1
  convert "$shot"/*.png "$shot.ppm" || return 1
  python3 "$here/screen.py" corner "$shot.ppm"
}
mark=
corner_shown() {  # waits for the mark to be on a screenshot, in mark
  mark=$(corner) && [ "$mark" != none ]
}
at_place() { corner_shown && [ "$(cut -d, -f1,2 <<<"$mark")" = "$1,$2" ]; }
mark_at() {  # x, y: waits for the mark to be there
  wait_for 10 at_place "$1" "$2" || { echo "   the corner mark is at $mark, not $1,$2"; return 1; }
}
weston_window() {  # X,Y,W,H of weston's window on the X screen
  xwininfo -name 'Weston Compositor - screen0' | awk '/Absolute upper-left X/{x=$NF}
    /Absolute upper-left Y/{y=$NF} /Width:/{w=$NF} /Height:/{h=$NF} END{print x","y","w","h}'
}
# Weston's X11 backend follows the pointer by its moves from where it entered weston's window. A
# pointer already over the window as weston starts has no enter that weston sees, and every place
# after is off by where it was: so the pointer leaves the window first, then comes in.
park_pointer() {  # over weston's panel at the top right, where no window goes and the cursor hides nothing
  local x y w h
  IFS=, read -r x y w h < <(weston_window)
  xdotool mousemove --sync $((x + w + 10)) $((y + h + 10))
  xdotool mousemove --sync $((x + w - 2)) $((y + 2))
}
said_hello() { grep -qx 'hello from the input page' "$1"; }
gone() { ! kill -0 "$quill" 2>/dev/null; }
no_toolkit_errors() {  # what the program itself logged as an error or a failed check
  ! grep -E '(quill|Gtk|Gdk|GLib)-(CRITICAL|WARNING)' "$1"
}

echo "== weston at scale 1, with an X11 seat"
start_weston scale1 --backend=x11-backend.so --width=1024 --height=768
park_pointer
start_quill scale1
check "the page loads" wait_loaded
check "the page's viewport is 400 × 700" test "$(field viewport)" = "[400, 700]"
check "the page's \"Print\" message on stdout" wait_for 10 said_hello scale1.out
check "the page on weston's screenshot, crisp" wait_for 10 corner_shown
echo "   the view's corner on weston's output: $mark"
check "the corner mark is 8 × 8" test "$(cut -d, -f3,4 <<<"$mark")" = "8,8"
IFS=, read -r vx vy _ <<<"$mark"
IFS=, read -r wx wy _ < <(weston_window)
# The table's rows, less three that differ on this weston for reasons not the program's: it has
# no primary selection; xdotool types a character missing from the keymap by changing the keymap
# for a moment, which weston does not follow (the layout rows type non-ASCII instead); GTK's file
# chooser loses a key typed as its location field opens.
rows=(
  'shifted characters' 'an e-mail address' 'a password with symbols' 'AltGr characters' 'dead keys'
  'a compose sequence' 'Ctrl+Shift+U hex entry' 'a held key repeats' 'Ctrl+A then Delete'
  'Ctrl+C, a click in another field, Ctrl+V' 'Ctrl+X then Ctrl+V' 'undo and redo'
  'Shift+Home selects' 'Tab and Shift+Tab' 'Return submits a form'
  'PageDown, Space and arrows scroll the page' 'the wheel scrolls the page'
  'select: Down then Return' 'select: a click on an item' 'select: Escape closes it'
  'right click on an element with its own menu'
  'right click on a button opens the menu, presses nothing' 'the Menu key opens the menu at the field'
  'the context menu pastes' 'Ctrl+V pastes from another program' 'Ctrl+C copies to another program'
  'a double click selects a word' 'a drag selects' 'alert: Return closes it' 'confirm: Escape refuses'
  'HTTP login: user, Tab, password, Return'
  'a sign-in pop-up: opened, says hello, answered, closed by its page'
  'a download shows in the strip, dismissed with a click'
  # Modifiers held at pointer events, through weston's seat; the page first for undo and redo.
  'Shift+click picks a run in a list' 'Ctrl+click adds to and takes from a list'
  'Shift+click extends a text selection' 'Shift+wheel scrolls sideways'
  'Ctrl+wheel goes to the page, which keeps it' 'Alt+drag reaches the page'
  "the page's own undo and redo"
  # Drag and drop within the page. On this weston Escape does not cancel a drag, for a plain
  # on-screen view either (QUILL_INPUT_REFERENCE below runs the row there): weston's drag takes
  # the keyboard and cancels nothing on Escape. The rows with a program of the test's own need its
  # window's place, which a Wayland client is not told.
  'a drag within the page reorders a list'
  # Find in page: the bar's keys through weston's seat.
  'find in page: Ctrl+F, a word, next and previous by Return, F3 and Ctrl+G, Escape gives the keys back'
  'find in page: a word that is not there, Escape, typing goes on in the field'
  'a page that keeps Ctrl+F for its own find gets it, and no find bar opens'
)
echo "== input rows"
if python3 "$here/input_table.py" events "$quill" --wayland "$wx,$wy,1" "${rows[@]}"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi
# The drag strip sits left of the three window buttons: 4 px margin, three 22 px buttons 2 px apart.
# The compositor moves the window once it has the program's request, a round trip after the press;
# the pointer goes on moving 10 px at a time until the window follows, then to the end of the drag.
moved() { corner_shown && [ "$(cut -d, -f1 <<<"$mark")" -gt "$vx" ]; }
drag_strip() {
  local x=$((wx + vx + 290)) y=$((wy + vy + 15)) step
  xdotool mousemove --sync $x $y mousedown 1
  for step in $(seq 1 10); do
    xdotool mousemove --sync $((x + step * 10)) $((y + step * 5))
    moved && break
  done
  xdotool mousemove --sync $((x + 150)) $((y + 75)) mouseup 1
  # The window moved with the pointer since the compositor took it: at least its last 50 px.
  wait_for 10 moved && IFS=, read -r mx my _ <<<"$mark" &&
    [ $((mx - vx)) -ge 100 ] && [ $((mx - vx)) -le 150 ] && [ $((my - vy)) -ge 50 ] &&
    [ $((my - vy)) -le 75 ] || { echo "   the corner mark went from $vx,$vy to $mark"; return 1; }
  vx=$mx vy=$my
}
check "the drag strip moves the window" drag_strip
check "the close button ends the program" \
  xdotool mousemove --sync $((wx + vx + 385)) $((wy + vy + 15)) click 1
check "  ... and it ends" wait_for 10 gone
check "no toolkit warnings" no_toolkit_errors scale1.err
# With QUILL_INPUT_REFERENCE=PROGRAM (bench's plain_webkit_view), the drag rows also run on that
# plain on-screen view on this weston, for comparison only: what it does there is the engine's and
# the compositor's.
if [ -n "${QUILL_INPUT_REFERENCE:-}" ]; then
  echo "== the drag rows on a plain on-screen view"
  : >events
  env -u DISPLAY GDK_BACKEND=wayland "$QUILL_INPUT_REFERENCE" "$start_url" >plain-view.out \
    2>plain-view.err &
  reference=$!
  pids+=($reference)
  python3 "$here/input_table.py" events "$reference" --wayland "$wx,$wy,1" \
    'a drag within the page reorders a list' 'Escape cancels a drag within the page' || true
  kill "$reference"
fi
kill "$weston"

echo "== weston at scale 2"
start_weston scale2 --backend=x11-backend.so --width=900 --height=850 --scale=2
park_pointer
start_quill scale2
check "the page loads" wait_loaded
check "the page's viewport is 400 × 700" test "$(field viewport)" = "[400, 700]"
check "the page draws 2 device pixels to the pixel" test "$(field scale)" = 2
check "the page on weston's screenshot" wait_for 10 corner_shown
# Drawn at the output's scale, the 8 px mark is 16 × 16 of its colour; scaled up, its edges blur.
check "the corner mark is 16 × 16: crisp" test "$(cut -d, -f3,4 <<<"$mark")" = "16,16"
echo "   the view's corner on weston's output: $mark"
IFS=, read -r vx vy _ <<<"$mark"
IFS=, read -r wx wy _ < <(weston_window)
echo "== input rows at scale 2"
if python3 "$here/input_table.py" events "$quill" --wayland "$wx,$wy,2" \
    'shifted characters' 'the wheel scrolls the page' 'a double click selects a word'; then
  passed=$((passed + 1))
else
  failed=$((failed + 1))
fi
check "the close button ends the program" \
  xdotool mousemove --sync $((wx + vx + 2 * 385)) $((wy + vy + 2 * 15)) click 1
check "  ... and it ends" wait_for 10 gone
check "no toolkit warnings" no_toolkit_errors scale2.err
kill "$weston"

# A kiosk or a headless compositor has no seat: no keyboard, no pointer.
echo "== weston without a seat"
start_weston headless --backend=headless-backend.so --width=1024 --height=768
start_quill headless
check "the page loads" wait_loaded
check "the page's \"Print\" message on stdout" wait_for 10 said_hello headless.out
check "the page on weston's screenshot" wait_for 10 corner_shown
kill "$quill"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] || { echo "--- the program's stderr"; tail -n 30 ./*.err; exit 1; }
