// Our dialogs fit in the program's window, which is narrower than GTK makes a dialog of a few
// lines of text (a message dialog wraps at 60 characters, some 540 px).
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::webkit::browser_ui {

// Makes `dialog` at most as wide as the window it is transient for, less a margin each side, by
// wrapping its texts narrower (its button labels aside). A dialog already narrow enough, or one
// with no parent, is left as it is.
void fitInParent(GtkWindow* dialog);

}  // namespace quill::plugin::webkit::browser_ui
