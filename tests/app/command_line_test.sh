#!/usr/bin/env bash
# The program's command line, without a display: what each one prints, where, and its exit status.
# Usage: command_line_test.sh PROGRAM VERSION
set -uo pipefail
program=$1
version=$2
work=$(mktemp -d /tmp/quill-command-line.XXXXXX)
trap 'rm -rf "$work"' EXIT

failed=0
# arguments | status | stdout | stderr: extended regular expressions for the whole text (a dot
# matches a newline too); a usage error is one line on stderr.
cases=(
  "--help|0|Usage:.*--version +Show the program's version.*|"
  "--version|0|Quill $version|"
  "--frobnicate|2||quill: Unknown option --frobnicate \(see quill --help\)"
  "extra|2||quill: takes no arguments, not \"extra\" \(see quill --help\)"
  "--version extra|2||quill: takes no arguments, not \"extra\" \(see quill --help\)"
)
for c in "${cases[@]}"; do
  IFS='|' read -r arguments status out err <<<"$c"
  # shellcheck disable=SC2086 # the arguments are words
  env -u DISPLAY -u WAYLAND_DISPLAY "$program" $arguments >"$work/out" 2>"$work/err"
  got=$?
  if [ "$got" = "$status" ] && [[ "$(cat "$work/out")" =~ ^$out$ ]] &&
    [[ "$(cat "$work/err")" =~ ^$err$ ]] && [ "$(wc -l <"$work/err")" -le 1 ]; then
    echo "ok: quill $arguments"
  else
    echo "FAIL: quill $arguments: status $got (want $status)"
    echo "--- stdout"; cat "$work/out"
    echo "--- stderr"; cat "$work/err"
    failed=1
  fi
done
exit $failed
