#!/usr/bin/env bash
# Runs a command on a private X server of its own whose windows a window manager manages (openbox,
# as the end-to-end runs start it): it minimises, restores and moves windows between workspaces,
# as a desktop does. Ends both with the command and exits with its status.
# Usage: with_window_manager.sh COMMAND...
set -euo pipefail
source "$(cd "$(dirname "$0")/../e2e" && pwd)/private_service.sh"
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null || {
    echo "with_window_manager: $tool is missing (Debian packages xvfb, openbox, x11-utils)" >&2
    exit 2
  }
done
work=$(mktemp -d /tmp/quill-window-manager.XXXXXX)
pids=()
trap 'stop_started; rm -rf "$work"' EXIT
cd "$work"
start_xvfb $((600 + RANDOM % 300))
pids+=("$xvfb_pid")
start_window_manager
"$@"
