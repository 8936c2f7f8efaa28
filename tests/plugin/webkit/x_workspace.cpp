/*
 * Passes a workspace request on to GDK's X11 backend.
 */
#include "tests/plugin/webkit/x_workspace.h"

#include <gdk/gdkx.h>

namespace quill::test {

void moveToWorkspace(GdkWindow* window, unsigned n) { gdk_x11_window_move_to_desktop(window, n); }

}  // namespace quill::test
