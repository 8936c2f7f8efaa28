#pragma once

#include <gdk/gdk.h>

namespace quill::test {

// Does to `window` what a reparenting window manager does when it places a window: puts it in a
// frame window of its own at (x, y) of the screen and marks it managed (WM_STATE), with no
// configure event of the window's own, so GDK still has the place it knew before. Apart from the
// tests, since the X headers' macros clash with GoogleTest's names.
void placeInFrame(GdkWindow* window, int x, int y);

}  // namespace quill::test
