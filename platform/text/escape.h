#pragma once

#include <string>
#include <string_view>

namespace quill::text {

// Makes text that came from outside (a page, the engine) safe to write to a terminal: C0 controls
// and DEL become \xNN, C1 controls (U+0080 to U+009F) become \u00NN, and a byte that is not part
// of valid UTF-8 becomes \xNN. Printable text, non-ASCII included, stays as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace quill::text
