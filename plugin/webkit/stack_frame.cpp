/*
 * Reads the script address and line from the first line of a JavaScript stack. The text is split
 * from its right end, because a url has colons of its own.
 */
#include "plugin/webkit/stack_frame.h"

#include <charconv>

namespace quill::plugin::webkit {
namespace {

bool allDigits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "url:line:column", the url not empty.
std::optional<FrameLocation> place(std::string_view s) {
  const auto lastColon = s.rfind(':');
  if (lastColon == std::string_view::npos || !allDigits(s.substr(lastColon + 1))) return {};
  const auto lineColon = s.rfind(':', lastColon == 0 ? 0 : lastColon - 1);
  if (lineColon == std::string_view::npos || lineColon == 0) return {};
  const auto line = s.substr(lineColon + 1, lastColon - lineColon - 1);
  if (!allDigits(line)) return {};
  FrameLocation at{std::string(s.substr(0, lineColon)), 0};
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), at.line);
  // A line of digits too large for 64 bits passes allDigits() and is refused here.
  if (error != std::errc()) return {};
  return at;
}

}  // namespace

std::optional<FrameLocation> frameLocation(std::string_view stack) {
  const std::string_view frame = stack.substr(0, stack.find('\n'));
  // The function's name ends at the first "@"; a frame without a name starts with its url.
  if (const auto at = frame.find('@'); at != std::string_view::npos)
    if (auto found = place(frame.substr(at + 1))) return found;
  return place(frame);
}

}  // namespace quill::plugin::webkit
