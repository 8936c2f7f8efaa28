#!/usr/bin/env bash
# Start-up figures of Quill beside a plain on-screen WebKit view and `chromium --app`, on the same
# page served by the local HTTPS fake of the service. Figures are printed, never judged.
# Usage: startup.sh BUILD_DIR START_URL
set -euo pipefail
build=$(realpath "$1")
start_url=$2
bench=$(cd "$(dirname "$0")" && pwd)
here=$(cd "$bench/../../tests/e2e" && pwd)

if [ -z "${QUILL_BENCH_PRIVATE:-}" ]; then
  command -v chromium >/dev/null || {
    echo "startup: installing chromium for the comparison"
    DEBIAN_FRONTEND=noninteractive apt-get install -y chromium >/dev/null
  }
  exec unshare --mount --propagation private env QUILL_BENCH_PRIVATE=1 bash "$0" "$@"
fi

work=$(mktemp -d /tmp/quill-bench.XXXXXX)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
cd "$work"
read -r host port < <(python3 -c 'import sys, urllib.parse as u; p = u.urlsplit(sys.argv[1]); print(p.hostname, p.port or 443)' "$start_url")
source "$here/private_service.sh"
trust_test_ca_for "$host"
start_fake_service "$port"

start_display_and_bus $((800 + RANDOM % 100))

geometry=440,162,400,700
echo "== start-up, one run each (Quill's page frame is given without its 10 s wait)"
start=$(python3 -c 'import time; print(time.monotonic())')
line=$("$build/bench/quill_init_answered" 2>/dev/null | grep 'init answered at')
python3 -c 'import sys; print("%-22s start to \"init\" answered %7.0f ms" % ("quill", float(sys.argv[2]) - float(sys.argv[1]) * 1000))' "$start" "${line##* }"
quill_line=$(python3 "$bench/measure.py" quill "$geometry" env G_MESSAGES_DEBUG=Quill "$build/app/quill")
python3 - "$quill_line" <<'PY'
import re, sys
line = sys.argv[1]
m = re.search(r'page first frame\s+(\d+) ms', line)
if m:
    line = line.replace(m.group(0), 'page first frame %7d ms' % (int(m.group(1)) - 10000))
print(line)
PY
python3 "$bench/measure.py" "plain WebKit view" "$geometry" "$build/bench/plain_webkit_view" "$start_url"
python3 "$bench/measure.py" "chromium --app" "$geometry" chromium --no-sandbox --no-first-run \
  --ignore-certificate-errors --user-data-dir="$work/chromium" --window-position=440,162 \
  --window-size=400,700 --app="$start_url"
