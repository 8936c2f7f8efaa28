/*
 * Builds the parts that handle a view's browser signals, giving each the view and, except for
 * spelling, the window to show things over.
 */
#include "plugin/webkit/browser_ui/browser_ui.h"

#include <memory>

#include "plugin/webkit/browser_ui/widget_state.h"

namespace quill::plugin::webkit {

BrowserUi::BrowserUi(WebKitWebView* view, GtkWindow* parent)
    : optionMenu_(view, parent),
      scriptDialogs_(view, parent),
      contextMenu_(view, parent),
      fileChooser_(view, parent),
      colourChooser_(view, parent),
      httpAuth_(view, parent),
      newWindow_(view, parent),
      downloads_(view, parent),
      permissions_(view, parent),
      notifications_(view, parent),
      printing_(view, parent),
      unresponsivePage_(view, parent),
      spelling_(view) {}

void installBrowserUi(WebKitWebView* view, GtkWindow* parent) {
  // The view's widget keeps the object, so the caller has nothing to hold or free.
  browser_ui::keepUntilDestroyed(GTK_WIDGET(view), std::make_unique<BrowserUi>(view, parent));
}

}  // namespace quill::plugin::webkit
