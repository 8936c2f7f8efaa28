// Console lines about downloads and refused requests.
#include "plugin/browser_ui/console.h"

#include <cstdio>

namespace quill::plugin::browser_ui {

void announce(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace quill::plugin::browser_ui
