/*
 * Converts bytes to hex digits and back, pairing digits across any white space between them.
 */
#include "platform/channel/hex.h"

#include <stdexcept>

namespace quill::channel {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string toHex(const Bytes& bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    // The high half comes first: 0x3F gives 3 and then f.
    hex.push_back(digits[b >> 4]);
    hex.push_back(digits[b & 15]);
  }
  return hex;
}

Bytes fromHex(std::string_view text) {
  Bytes bytes;
  // Holds the first digit of a pair, or -1 when the next digit starts a new byte. White space
  // leaves it alone, so "4 1" reads as 0x41 just like "41".
  int high = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    const int v = digitValue(c);
    // The reported index counts skipped white space too, so it points into text as given.
    if (v < 0)
      throw std::invalid_argument("invalid hex digit '" + std::string(1, c) + "' at character " +
                                  std::to_string(i));
    if (high < 0) {
      high = v;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return bytes;
}

}  // namespace quill::channel
