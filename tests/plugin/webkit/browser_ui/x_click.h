// Real X input for the browser-window UI tests: what the user does, through the X server (XTEST),
// with GDK's translation and GTK's grabs on the way.
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::testing {

// Moves the X pointer over the middle of `widget` once it is on screen and clicks its first
// button there, once the widget knows the pointer is over it; false if it never got that far.
bool xClick(GtkWidget* widget);

}  // namespace quill::plugin::testing
