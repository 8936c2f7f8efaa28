#pragma once

#include <gdk/gdk.h>

namespace quill::test {

// Asks the window manager to put `window` on workspace `n` (the first is 0). Apart from the tests,
// since the X headers' macros clash with GoogleTest's names.
void moveToWorkspace(GdkWindow* window, unsigned n);

}  // namespace quill::test
