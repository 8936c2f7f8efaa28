#pragma once

#include <string>
#include <string_view>

#include "platform/channel/codec.h"

namespace quill::channel {

// Bytes as lowercase hex digits, two per byte, for reading captured traffic.
std::string toHex(const Bytes& bytes);
// The bytes that hex digits spell, upper or lower case; white space between digits is skipped.
// Throws std::invalid_argument naming the first character that is not a digit, or an odd count.
Bytes fromHex(std::string_view text);

}  // namespace quill::channel
