#!/usr/bin/env bash
# Round-trips the codec's vectors through the quill-channel tool and checks its errors.
set -u
tool=$1
failures=0
passes=0
errors=$(mktemp /tmp/quill-channel-err.XXXXXX)
trap 'rm -f "$errors"' EXIT

check() {  # name, expected stdout, expected exit code, command args...
  local name=$1 want=$2 want_rc=$3
  shift 3
  local out err rc
  out=$("$tool" "$@" 2>"$errors")
  rc=$?
  err=$(cat "$errors")
  if [ "$out" != "$want" ] || [ "$rc" != "$want_rc" ]; then
    echo "FAIL $name: got '$out' (exit $rc, stderr '$err'), want '$want' (exit $want_rc)"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
}

# Values travel as the arguments of a call named "v": 07 01 76 is that name.
check "null" '070176'00 0 encode-call '{"method":"v","args":null}'
check "hello" '07017607'0568656c6c6f 0 encode-call '{"method":"v","args":"hello"}'
check "zero" '07017603'00000000 0 encode-call '{"method":"v","args":0}'
check "int32 min" '07017603'00000080 0 encode-call '{"method":"v","args":-2147483648}'
check "int64 min" '07017604'0000000000000080 0 encode-call '{"method":"v","args":-9223372036854775808}'
# 3 bytes of name and 1 tag: 4 bytes of padding reach the 8-byte boundary.
check "pi" '07017606'00000000182d4454fb210940 0 encode-call '{"method":"v","args":3.141592653589793}'
check "call hello with null" 070568656c6c6f00 0 encode-call '{"method":"hello"}'
check "success null" 0000 0 encode-reply '{"result":null}'
check "error" 010705'6572726f72'0000 0 encode-reply '{"error":{"code":"error","message":null,"details":null}}'

check "decode call" '{"method":"hello","args":null}' 0 decode-call 0705 68656c6c6f 00
check "decode doubles keep their point" '{"method":"setSize","args":[1.25,400.0,650.5]}' 0 \
  decode-call "$("$tool" encode-call '{"method":"setSize","args":[1.25,400.0,650.5]}')"
check "decode ints stay ints" '{"method":"cursorMove","args":[11,-11]}' 0 \
  decode-call "$("$tool" encode-call '{"method":"cursorMove","args":[11,-11]}')"
# A Ctrl+click: the button, then the modifiers (Control is 4), after the position.
check "pointer message with modifiers" 070f'637572736f72436c69636b446f776e'0c04030a000000031400000003010000000304000000 0 \
  encode-call '{"method":"cursorClickDown","args":[10,20,1,4]}'
check "decode uppercase hex" '{"method":"hello","args":null}' 0 decode-call "07 05 68 65 6C 6C 6F 00"
check "decode error reply" '{"error":{"code":"error","message":null,"details":null}}' 0 \
  decode-reply 01070565 72726f72 0000
check "decode error with message" '{"error":{"code":"E","message":"m","details":{"a":1}}}' 0 \
  decode-reply "$("$tool" encode-reply '{"error":{"code":"E","message":"m","details":{"a":1}}}')"

# Decoding errors: exit 1, nothing on stdout, one line on stderr naming the offset.
for bad in "decode-call 0705686568" "decode-reply 0200" "decode-call 05" "decode-reply zz"; do
  # shellcheck disable=SC2086
  out=$("$tool" $bad 2>"$errors")
  rc=$?
  lines=$(wc -l <"$errors")
  if [ "$rc" != 1 ] || [ -n "$out" ] || [ "$lines" != 1 ]; then
    echo "FAIL bad input '$bad': exit $rc, stdout '$out', $lines stderr lines"
    failures=$((failures + 1))
  else
    passes=$((passes + 1))
  fi
done
grep -q "at byte 0" < <("$tool" decode-reply 0200 2>&1) || { echo "FAIL no offset"; failures=$((failures + 1)); }

echo "quill-channel: $passes passed, $failures failed"
[ "$failures" = 0 ]
