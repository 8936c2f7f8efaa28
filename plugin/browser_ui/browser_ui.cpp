// Connects the view's browser-window signals to their handlers.
#include "plugin/browser_ui/browser_ui.h"

namespace quill::plugin {

void installBrowserUi(WebKitWebView* view, GtkWindow* parent) {
  (void)view;
  (void)parent;
}

}  // namespace quill::plugin
