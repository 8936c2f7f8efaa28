// Where a point of the off-screen view is on the program's window.
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::webkit::browser_ui {

// The view is shown scaled to the window's content widget: its point (px, py) is at
// (x + px * scaleX, y + py * scaleY) of `parent`'s GdkWindow.
struct ViewOnParent {
  double x = 0, y = 0;
  double scaleX = 1, scaleY = 1;
};
ViewOnParent viewOnParent(GtkWidget* view, GtkWindow* parent);

// `inView` (the view's logical pixels) in the coordinates of `parent`'s GdkWindow.
GdkRectangle toParent(GtkWidget* view, GtkWindow* parent, GdkRectangle inView);

}  // namespace quill::plugin::webkit::browser_ui
