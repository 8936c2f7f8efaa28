#!/usr/bin/env bash
# The real program on a desktop that prefers dark: the desktop's settings portal of the test's own
# on the run's session bus says so, and later says light. Every grab of the window from the moment
# it is dark to the page's first frame is dark, with no white flash; then the same run with no
# portal and GTK_THEME=Adwaita:dark, where the window is dark from its first frame.
# Usage: run_dark_e2e.sh PROGRAM START_URL
set -euo pipefail
program=$(realpath "$1")
start_url=$2
here=$(cd "$(dirname "$0")" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback
enter_work_folder dark-e2e
echo "dark e2e: working in $work"
source "$here/checks.sh"

trust_start_address "$start_url"
start_display_and_bus $((500 + RANDOM % 300))
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
start_fake_service "$port"

geometry=440,162,400,700
dark_light_share=0.05  # the text, spinner and buttons' light marks on the dark background

# Runs the program until its page shows, its window's light shares in NAME.light; ends it.
run_until_page() {  # name
  mkdir -p "$1"
  python3 "$here/screen.py" light "$geometry" "$1" 90 >"$1.light" &
  local watcher=$!
  "$program" >"$1.out" 2>"$1.err" &
  local program_pid=$!
  wait "$watcher" || true
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
page_shown() { grep -qx page "$1.light"; }
summary() {  # name: the grabs' count and their light shares, in order, runs of one share counted
  echo "dark e2e: $1: $(grep -vcx page "$1.light") grabs:" \
    "$(grep -vx page "$1.light" | uniq -c | awk '{ printf "%s×%s ", $1, $2 }')"
}
# Every grab from the first dark one (less light than dark_light_share) on is dark.
dark_from_first_dark() {
  awk -v limit="$dark_light_share" '$1 != "page" { if ($1 < limit) dark = 1; else if (dark) bad++ }
    END { exit !(dark && !bad) }' "$1.light"
}
all_dark() {
  awk -v limit="$dark_light_share" '$1 != "page" { n++; if ($1 >= limit) bad++ }
    END { exit !(n && !bad) }' "$1.light"
}

/usr/bin/python3 "$here/../support/settings_portal.py" 1 >portal.out 2>&1 &
portal=$!
pids+=($portal)
wait_for 10 grep -qx ready portal.out
run_until_page portal
echo "dark e2e: with the portal, light shares before the first dark grab:" \
  "$(awk -v limit="$dark_light_share" '$1 != "page" && $1 >= limit { n++ } $1 < limit { exit } END { print n + 0 }' portal.light)"
summary portal
check "with the portal: the page comes" page_shown portal
check "with the portal: dark, then no white flash until the page" dark_from_first_dark portal
kill "$portal"

GTK_THEME=Adwaita:dark run_until_page theme
summary theme
check "with GTK_THEME=Adwaita:dark: the page comes" page_shown theme
check "with GTK_THEME=Adwaita:dark: dark from the first grab to the page" all_dark theme

echo "dark e2e: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
