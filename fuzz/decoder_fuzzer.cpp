// Feeds arbitrary bytes to every decoder: each must decode or throw DecodeError, and a value that
// decodes must encode back to something that decodes to the same value.
#include <cstdint>
#include <cstdlib>

#include "platform/channel/codec.h"

using namespace quill::channel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const Value v = decodeValue(bytes);
    if (!(decodeValue(encodeValue(v)) == v)) std::abort();
  } catch (const DecodeError&) {
  }
  try {
    const MethodCall call = decodeMethodCall(bytes);
    if (!(decodeMethodCall(encodeMethodCall(call)) == call)) std::abort();
  } catch (const DecodeError&) {
  }
  try {
    decodeReply(bytes);
  } catch (const DecodeError&) {
  } catch (const PlatformException&) {
  }
  return 0;
}
