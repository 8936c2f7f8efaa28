#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quill::plugin::webkit {

struct FrameLocation {
  std::string source;
  std::int64_t line = 0;
};

// The script and line of the first frame of a JavaScript stack, whose lines are
// "name@url:line:column" or "url:line:column". Nothing for a frame without them, such as native
// code.
std::optional<FrameLocation> frameLocation(std::string_view stack);

}  // namespace quill::plugin::webkit
