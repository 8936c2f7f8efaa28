/*
 * Walks the text one UTF-8 sequence at a time, copying it or putting a visible hex escape in its
 * place.
 */
#include "platform/text/escape.h"

#include <cstdint>

#include "platform/text/utf8.h"

namespace quill::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, const char* prefix, std::uint8_t value) {
  out += prefix;
  // High four bits first: 0x1B gives 1, then b.
  out += kHex[value >> 4];
  out += kHex[value & 0xF];
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = utf8SequenceAt(text, i, codePoint);
    // Only one byte is consumed, so decoding resumes at the very next one.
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
