// What a browser window does by itself and an off-screen view does not: pop-ups, dialogs, menus,
// downloads, new windows and permission requests, shown over the program's window.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quill::plugin {

// Connects `view`'s pop-up, dialog, download, new-window and permission signals once. `view` lives
// in an off-screen window, so everything it would show appears over `parent`, transient for it.
// `parent` must outlive `view`.
void installBrowserUi(WebKitWebView* view, GtkWindow* parent);

}  // namespace quill::plugin
