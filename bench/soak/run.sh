#!/usr/bin/env bash
# Soak of the real program against the local HTTPS fake of the service: the page reloads itself
# RELOADS times, then the program takes MOVES pointer moves; prints the memory figures.
# Usage: run.sh BUILD_DIR START_URL [RELOADS] [MOVES]   (1,000 and 100,000 when not said)
set -euo pipefail
build=$(realpath "$1")
start_url=$2
reloads=${3:-1000}
moves=${4:-100000}
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

source "$here/private_service.sh"
run_privately "$0" "$@"
private_loopback

enter_work_folder soak
trust_start_address "$start_url"
sed "s/RELOADS/$reloads/" "$bench/soak_page.html" >page.html
start_fake_service "$port" "$PWD/page.html"

start_display_and_bus $((800 + RANDOM % 100))
# A profile of its own, so the run starts from nothing and leaves nothing behind.
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config

echo "== soak: $reloads reloads, $moves pointer moves"
python3 "$bench/soak.py" events "$reloads" "$moves" "$build/app/quill"
