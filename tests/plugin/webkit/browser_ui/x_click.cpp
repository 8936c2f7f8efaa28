/*
 * Clicks a widget with synthetic X input, in steps that each wait for the widget to be ready for
 * the next.
 */
#include "tests/plugin/webkit/browser_ui/x_click.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {

bool xClick(GtkWidget* widget) {
  GtkAllocation box;
  const bool shown = waitUntil([&] {
    gtk_widget_get_allocation(widget, &box);
    return gtk_widget_get_mapped(widget) && gdk_window_is_viewable(gtk_widget_get_window(widget)) &&
           box.width > 1;
  });
  if (!shown) return false;
  int left = 0, top = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &left, &top);
  Display* display = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(widget));
  // The allocation is relative to the widget's GDK window, so the window's origin is added: origin
  // 100, x 20 and width 80 give 160.
  XTestFakeMotionEvent(display, -1, left + box.x + box.width / 2, top + box.y + box.height / 2, 0);
  XFlush(display);
  // A button takes a click only once the pointer has entered it.
  if (!waitUntil(
          [&] { return (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_PRELIGHT) != 0; }))
    return false;
  // Both events are only sent here; callers wait for the click's effect themselves.
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XFlush(display);
  return true;
}

}  // namespace quill::plugin::testing
