// Kept apart: X11's headers define names (None, Bool, Status) that GoogleTest uses.
#include "tests/plugin/webkit/browser_ui/x_click.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace quill::plugin::testing {

void xClick(GtkWidget* widget, int x, int y) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int inToplevelX = 0, inToplevelY = 0, originX = 0, originY = 0;
  gtk_widget_translate_coordinates(widget, toplevel, x, y, &inToplevelX, &inToplevelY);
  gdk_window_get_origin(gtk_widget_get_window(toplevel), &originX, &originY);
  Display* display = gdk_x11_display_get_xdisplay(gtk_widget_get_display(widget));
  XTestFakeMotionEvent(display, -1, originX + inToplevelX, originY + inToplevelY, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
}

}  // namespace quill::plugin::testing
