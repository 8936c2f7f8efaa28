#pragma once

#include <string_view>

namespace quill::text {

// Writes one line of the program's own output to stdout, flushed at once so that a reader of the
// pipe sees it as it happens. The text is escaped first (escapeControlCharacters): most of what the
// program prints comes from the page, and must not drive the user's terminal.
void writeConsoleLine(std::string_view text);

}  // namespace quill::text
