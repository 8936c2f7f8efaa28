#!/usr/bin/env bash
# Each fuzz target built in BUILD_DIR: first every input of its committed corpus (fuzz/seeds/NAME)
# once, then a campaign that starts from that corpus, for a time or for a number of runs.
# Usage: fuzz/run.sh BUILD_DIR [--seconds N | --runs N]   (30 seconds each when not said)
# A longer campaign's new inputs can be folded into the corpus with the target's own
# `-merge=1 fuzz/seeds/NAME FOLDER`.
set -euo pipefail
build=${1:?usage: fuzz/run.sh BUILD_DIR [--seconds N | --runs N]}
limit=(-max_total_time=30)
case "${2:-}" in
  "") ;;
  --seconds) limit=(-max_total_time="${3:?--seconds needs a number}") ;;
  --runs) limit=(-runs="${3:?--runs needs a number}") ;;
  *) echo "fuzz: unknown option $2" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
status=0
found=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  found=$((found + 1))
  name=$(basename "$target")
  seeds="$here/seeds/$name"
  work=$(mktemp -d)
  if [ -d "$seeds" ]; then
    echo "fuzz: $name replays its corpus ($(find "$seeds" -type f | wc -l) inputs)"
    if ! "$target" -rss_limit_mb=2048 "$seeds"/* >"$work/replay.log" 2>&1; then
      echo "fuzz: $name FAILED on its corpus"; tail -40 "$work/replay.log"; status=1
      rm -rf "$work"
      continue
    fi
  fi
  echo "fuzz: $name ${limit[*]}"
  mkdir "$work/corpus"
  [ -d "$seeds" ] && cp "$seeds"/* "$work/corpus"/
  if ! "$target" "${limit[@]}" -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus" \
      >"$work/campaign.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 "$work/campaign.log"; status=1
  else
    grep -E '^#[0-9]+.*DONE' "$work/campaign.log" | tail -1 || true
    grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$work/campaign.log" || true
  fi
  rm -rf "$work"
done
[ "$found" -gt 0 ] || { echo "fuzz: no target in $build/fuzz" >&2; exit 1; }
exit $status
