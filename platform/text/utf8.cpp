/*
 * Decodes one UTF-8 sequence by taking its length from the lead byte, folding in six bits per
 * continuation byte, then rejecting values that this length must not encode.
 */
#include "platform/text/utf8.h"

namespace quill::text {

std::size_t utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& codePoint) {
  // Read unchecked, so i must be below text.size().
  const auto lead = static_cast<std::uint8_t>(text[i]);
  std::size_t length;
  std::uint32_t value;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<std::uint8_t>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  // Indexed by length: the smallest value that needs that many bytes. C0 80 decodes to 0 at length
  // 2 and fails against 0x80.
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  codePoint = value;
  return length;
}

}  // namespace quill::text
