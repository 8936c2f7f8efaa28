#include "platform/text/escape.h"

#include <cstdint>

namespace quill::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, const char* prefix, std::uint8_t value) {
  out += prefix;
  out += kHex[value >> 4];
  out += kHex[value & 0xF];
}

// The length of the valid UTF-8 sequence that starts text[i], or 0 if none does; sets codePoint.
std::size_t sequenceAt(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
  const auto lead = static_cast<std::uint8_t>(text[i]);
  std::size_t length;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return 0;
  return length;
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = sequenceAt(text, i, codePoint);
    if (length == 0) {
      appendEscape(out, "\\x", static_cast<std::uint8_t>(text[i]));
      ++i;
      continue;
    }
    if (codePoint < 0x20 || codePoint == 0x7F)
      appendEscape(out, "\\x", static_cast<std::uint8_t>(codePoint));
    else if (codePoint >= 0x80 && codePoint <= 0x9F)
      appendEscape(out, "\\u00", static_cast<std::uint8_t>(codePoint));
    else
      out.append(text.substr(i, length));
    i += length;
  }
  return out;
}

}  // namespace quill::text
