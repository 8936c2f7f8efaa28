// One line on the console (stdout) about a download or a refused request.
#pragma once

#include <string>

namespace quill::plugin::browser_ui {

// Prints `line` and a newline, flushed at once. Outside text in it must already be escaped.
void announce(const std::string& line);

}  // namespace quill::plugin::browser_ui
