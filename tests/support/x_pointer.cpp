// Kept apart: X11's headers define names (None, Bool, Status) that GoogleTest uses.
#include "tests/support/x_pointer.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace quill::testing {
namespace {

Display* xDisplay(GtkWidget* widget) {
  return gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget));
}

}  // namespace

// Goes from widget to toplevel to screen coordinates: with the widget at (20, 30) in a toplevel
// whose origin is (100, 200), the point (1, 2) becomes (121, 232). The toplevel must be realized,
// since its window gives the origin.
void XPointer::moveTo(int x, int y) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget_);
  int inToplevelX = 0, inToplevelY = 0, left = 0, top = 0;
  gtk_widget_translate_coordinates(widget_, toplevel, x, y, &inToplevelX, &inToplevelY);
  gdk_window_get_origin(gtk_widget_get_window(toplevel), &left, &top);
  XTestFakeMotionEvent(xDisplay(widget_), -1, left + inToplevelX, top + inToplevelY, 0);
  // Xlib buffers requests; without the flush the event could stay in this process.
  XFlush(xDisplay(widget_));
}

void XPointer::press(unsigned button) {
  XTestFakeButtonEvent(xDisplay(widget_), button, True, 0);
  XFlush(xDisplay(widget_));
}

void XPointer::release(unsigned button) {
  XTestFakeButtonEvent(xDisplay(widget_), button, False, 0);
  XFlush(xDisplay(widget_));
}

void XPointer::click(unsigned button) {
  // Both events leave in one flush, press first.
  XTestFakeButtonEvent(xDisplay(widget_), button, True, 0);
  XTestFakeButtonEvent(xDisplay(widget_), button, False, 0);
  XFlush(xDisplay(widget_));
}

}  // namespace quill::testing
