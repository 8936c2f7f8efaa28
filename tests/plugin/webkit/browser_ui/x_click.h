// Real pointer input through the X server (XTEST), for widgets that are on screen.
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::testing {

// A click of the first button at (x, y) of `widget`, as the user's pointer gives it.
void xClick(GtkWidget* widget, int x, int y);

}  // namespace quill::plugin::testing
