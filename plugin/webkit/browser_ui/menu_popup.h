// A menu over the program's window, in place of one the off-screen view would show.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace quill::plugin::webkit::browser_ui {

// Pops `menu` up over `parent`, which must be on screen, at `at` (in the coordinates of
// `parent`'s GdkWindow): the menu's top left corner at `anchor` of it, for `event` (nullptr for
// none). Once the menu is deactivated and its chosen item has run, `closed` runs, then the menu is
// destroyed unless it is already.
void popUpMenu(GtkWidget* menu, GtkWindow* parent, GdkRectangle at, GdkGravity anchor,
               GdkEvent* event, std::function<void()> closed = {});

}  // namespace quill::plugin::webkit::browser_ui
