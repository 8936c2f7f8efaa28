/*
 * Escapes the text before adding the newline, so a line break within it prints as \x0a and one
 * call gives one line.
 */
#include "platform/text/console_line.h"

#include <cstdio>

#include "platform/text/escape.h"

namespace quill::text {

void writeConsoleLine(std::string_view text) {
  const std::string line = escapeControlCharacters(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

}  // namespace quill::text
