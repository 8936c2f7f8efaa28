#!/usr/bin/env bash
# Runs every benchmark built in $1 (default build/). Each figure prints beside its target; nothing
# here fails on a missed target. The benchmarks are single-threaded: "CPU" is the figure to read on
# a busy machine, "Time" on an idle one.
set -euo pipefail
build=${1:-build}
status=0
for bench in "$build"/bench/bench_*; do
  [ -x "$bench" ] || continue
  echo "== $(basename "$bench")"
  "$bench" || status=1
done
if [ -x "$build/bench/view_bench" ]; then
  echo "== the off-screen view beside an on-screen WebKit view"
  bash "$(dirname "$0")/plugin/run.sh" "$build" || status=1
fi
if [ -x "$build/app/quill" ]; then
  echo "== start-up beside chromium --app and a plain WebKit view"
  start_url=$(sed -n 's/^QUILL_START_URL:STRING=//p' "$build/CMakeCache.txt")
  bash "$(dirname "$0")/startup/startup.sh" "$build" "$start_url" || status=1
  echo "== memory by process and mapping beside a plain WebKit view"
  bash "$(dirname "$0")/startup/memory.sh" "$build" "$start_url" || status=1
  echo "== key latency beside a plain WebKit view"
  bash "$(dirname "$0")/input/run.sh" "$build" "$start_url" || status=1
  echo "== soak: memory after 1,000 reloads and 100,000 pointer moves"
  bash "$(dirname "$0")/soak/run.sh" "$build" "$start_url" || status=1
  echo "== CPU on an animated page, visible and minimised, beside a plain WebKit view"
  bash "$(dirname "$0")/visibility/run.sh" "$build" "$start_url" || status=1
  echo "== scrolling a long page at scale 2 beside a plain WebKit view"
  bash "$(dirname "$0")/scroll/run.sh" "$build" "$start_url" || status=1
  # A day of use (bench/soak/day.sh) takes an hour: it is run by hand.
fi
exit $status
