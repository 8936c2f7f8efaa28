// Connects the view's browser-window signals to their handlers.
//
// Implemented:
//  [x] <select> pop-ups as menus at the element
//  [x] alert, confirm, prompt, leave-page question
//  [x] context menu: cut, copy, paste, select all, inspect (the inspector opens on the page, not
//      on the element under the pointer)
//  [x] <input type=file>
//  [x] HTTP and proxy authentication
//  [x] new windows open in the same view (web addresses only)
//  [x] downloads into the download folder, reported in the log
//  [x] permission requests denied
// Missing:
//  [ ] a <select> menu stays up when its element is removed or the page navigates away (the
//      engine does not say so; choosing then does nothing)
//  [ ] window.open() returns null, so a page that scripts its pop-up (a sign-in pop-up) fails
//  [ ] link and image items in the context menu
//  [ ] a colour picker for <input type=color>, and printing (WebKit's own show off-screen)
//  [ ] a way to follow or cancel a running download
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
