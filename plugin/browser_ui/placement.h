// Where a point of the off-screen view is on the program's window.
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::browser_ui {

// `inView` (the view's logical pixels) in the coordinates of `parent`'s GdkWindow. The view is
// shown scaled to the window's content widget, so the content's allocation gives the offset and the
// scale.
GdkRectangle toParent(GtkWidget* view, GtkWindow* parent, GdkRectangle inView);

}  // namespace quill::plugin::browser_ui
