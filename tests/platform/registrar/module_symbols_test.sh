#!/usr/bin/env bash
# The plug-in module defines none of the platform's symbols: it links the one platform library, and
# exports its entry alone.
# Usage: module_symbols_test.sh MODULE
set -euo pipefail
names=$(nm -D --defined-only -C "$1" | cut -d' ' -f3-)
platform=$(grep -E '^quill::(async|channel|protocol|texture|log|text|geometry|window)::|^quill::Plugin(Module|Registrar)' <<<"$names" || true)
failed=0
if [ -n "$platform" ]; then
  echo "FAIL: $1 defines $(wc -l <<<"$platform") platform symbols:"
  head -20 <<<"$platform"
  failed=1
else
  echo "ok: $1 defines no platform symbol"
fi
if ! grep -qx 'quill_register_plugin' <<<"$names"; then
  echo "FAIL: $1 does not export quill_register_plugin"
  failed=$((failed + 1))
else
  echo "ok: $1 exports quill_register_plugin"
fi
echo "$((2 - failed)) passed, $failed failed"
exit $((failed > 0))
