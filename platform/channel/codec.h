#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/channel/errors.h"
#include "platform/channel/value.h"

namespace quill::channel {

using Bytes = std::vector<std::uint8_t>;

struct MethodCall {
  std::string method;
  Value arguments;
  bool operator==(const MethodCall&) const = default;
};

// The standard method-call encoding, little-endian. Every decode throws DecodeError on bad input and
// never reads past the buffer.
Bytes encodeValue(const Value& value);
Value decodeValue(std::span<const std::uint8_t> bytes);  // an empty message decodes as null

Bytes encodeMethodCall(const MethodCall& call);
MethodCall decodeMethodCall(std::span<const std::uint8_t> bytes);

// Replies: 0 then the result, or 1 then code, message, details (and an optional stack trace).
Bytes encodeSuccessReply(const Value& result);
Bytes encodeErrorReply(const PlatformException& error);
// Returns the result of a success reply; an error reply is thrown as PlatformException.
Value decodeReply(std::span<const std::uint8_t> bytes);

}  // namespace quill::channel
