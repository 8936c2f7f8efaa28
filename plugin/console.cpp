/*
 * Prints one line on stdout, flushed at once by std::endl.
 */
#include "plugin/console.h"

#include <iostream>

namespace quill::plugin {

void printConsoleLine(std::string_view line) { std::cout << line << std::endl; }

}  // namespace quill::plugin
