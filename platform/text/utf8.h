#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quill::text {

// The length of the valid UTF-8 sequence that starts at text[i] (1 to 4), or 0 if none does: a
// stray continuation byte, a truncated sequence, an overlong form, a surrogate or a code point past
// U+10FFFF. Sets codePoint when it returns a length.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t& codePoint);

}  // namespace quill::text
