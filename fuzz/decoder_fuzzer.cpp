// Feeds arbitrary bytes to every decoder: each must decode or throw DecodeError, and what decodes
// must re-encode stably (bytes are compared, not values, since NaN is not equal to itself).
#include <cstdint>
#include <cstdlib>

#include "platform/channel/codec.h"

using namespace quill::channel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const Bytes once = encodeValue(decodeValue(bytes));
    if (encodeValue(decodeValue(once)) != once) std::abort();
  } catch (const DecodeError&) {
  }
  try {
    const Bytes once = encodeMethodCall(decodeMethodCall(bytes));
    if (encodeMethodCall(decodeMethodCall(once)) != once) std::abort();
  } catch (const DecodeError&) {
  }
  try {
    decodeReply(bytes);
  } catch (const DecodeError&) {
  } catch (const PlatformException&) {
  }
  return 0;
}
