// Connects the view's browser-window signals to their handlers.
//
// Implemented:
//  [x] <select> pop-ups as menus at the element
//  [x] alert, confirm, prompt, leave-page question
//  [x] context menu: cut, copy, paste, select all, inspect element
//  [x] <input type=file>
//  [x] HTTP and proxy authentication
//  [x] new windows open in the same view (web addresses only)
//  [x] downloads into the download folder, announced on the console
//  [x] permission requests denied
// Missing:
//  [ ] a colour picker for <input type=color> (WebKit's own one shows off-screen)
//  [ ] printing
//  [ ] a way to cancel a running download
#include "plugin/browser_ui/browser_ui.h"

#include "plugin/browser_ui/handlers.h"

namespace quill::plugin {

void installBrowserUi(WebKitWebView* view, GtkWindow* parent) {
  using namespace browser_ui;
  installOptionMenu(view, parent);
  installScriptDialogs(view, parent);
  installContextMenu(view, parent);
  installFileChooser(view, parent);
  installHttpAuth(view, parent);
  installNewWindow(view);
  installDownloads(view);
  installPermissions(view);
}

}  // namespace quill::plugin
