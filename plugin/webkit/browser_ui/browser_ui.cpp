#include "plugin/webkit/browser_ui/browser_ui.h"

#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit {

void installBrowserUi(WebKitWebView* view, GtkWindow* parent) {
  using namespace browser_ui;
  installOptionMenu(view, parent);
  installScriptDialogs(view, parent);
  installContextMenu(view, parent);
  installFileChooser(view, parent);
  installHttpAuth(view, parent);
  installNewWindow(view);
  installDownloads(view, parent);
  installPermissions(view);
  installPrinting(view, parent);
}

}  // namespace quill::plugin::webkit
