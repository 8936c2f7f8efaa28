#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/glib/handles.h"
#include "plugin/webkit/engine_handles.h"

namespace quill::plugin::webkit {

// What the view shows before a page paints, in the program window's colours when its theme is
// dark, so a dark window shows nothing white before the page's first frame; following the theme
// as it changes. The engine draws the empty view in the view's background colour: the window's
// dark one until the first page commits. From then on the view's colour is the engine's white,
// which a page without a background of its own is drawn for (one that takes the dark scheme paints
// its own dark canvas); a page that has committed and has no body yet is given the dark colour
// by a style sheet of ours, below the page's own styles.
class ViewBackground {
 public:
  ViewBackground(WebKitWebView* view, WebKitUserContentManager* content, GtkWindow* programWindow);
  ViewBackground(const ViewBackground&) = delete;
  ViewBackground& operator=(const ViewBackground&) = delete;
  ~ViewBackground();

  // Whether `window`'s theme is a dark one: its background darker than mid-grey.
  static bool isDark(GtkWidget* window);

 private:
  static void onStyleUpdated(GtkWidget* window, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void update();
  void useSheet(const std::string& css);

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  GtkWidget* window_;
  bool pageCommitted_ = false;
  std::string sheetCss_;
  UserStyleSheetPtr sheet_;
  glib::SignalConnection styleUpdated_;
  glib::SignalConnection loadChanged_;
};

}  // namespace quill::plugin::webkit
