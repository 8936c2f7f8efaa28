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
  installNewWindow(view, parent);
  installDownloads(view, parent);
  installPermissions(view, parent);
  installNotifications(view, parent);
  installPrinting(view, parent);
  installUnresponsivePage(view, parent);
}

}  // namespace quill::plugin::webkit
