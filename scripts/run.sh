#!/usr/bin/env bash
# Sets up and builds Quill, then runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec build/app/quill
