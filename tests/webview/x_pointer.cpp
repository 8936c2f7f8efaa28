/*
 * Turns window coordinates into root coordinates and sends them as XTEST events; each method ends
 * with XFlush, since Xlib would otherwise hold the requests in its buffer.
 */
#include "tests/webview/x_pointer.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace quill::testing {
namespace {

Display* xDisplay(Gtk::Window& window) {
  return GDK_DISPLAY_XDISPLAY(window.get_display()->gobj());
}

}  // namespace

void XPointer::moveTo(int x, int y) {
  int left = 0, top = 0;
  // Null until the window is realized, so show it first.
  window_.get_window()->get_origin(left, top);
  XTestFakeMotionEvent(xDisplay(window_), -1, left + x, top + y, 0);
  XFlush(xDisplay(window_));
}

void XPointer::click(unsigned button) {
  XTestFakeButtonEvent(xDisplay(window_), button, True, 0);
  XTestFakeButtonEvent(xDisplay(window_), button, False, 0);
  XFlush(xDisplay(window_));
}

}  // namespace quill::testing
