// Addresses opened outside the program, in the user's default browser.
#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::webkit::browser_ui {

// Hands `uri` to the default handler of its scheme, for `window`; says in the log whether it could.
void openInDefaultBrowser(GtkWindow* window, const char* uri);

}  // namespace quill::plugin::webkit::browser_ui
