#pragma once

#include <string_view>

namespace quill::plugin {

// Writes one line on stdout for the user. Text the page supplied must be escaped first
// (text::escapeControlCharacters).
void printConsoleLine(std::string_view line);

}  // namespace quill::plugin
