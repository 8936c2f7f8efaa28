#pragma once

#include <webkit2/webkit2.h>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// What the view shows where no document paints. Until its first page commits, the view shows
// only that: then it is the program window's own background when the window's theme is dark (so
// a dark window shows no white before the page's first frame), following the theme as it
// changes. From the first page on it is the engine's white, which a page without a background of
// its own is drawn for; a page that takes the dark scheme paints its own dark canvas.
class ViewBackground {
 public:
  ViewBackground(WebKitWebView* view, GtkWindow* programWindow);
  ViewBackground(const ViewBackground&) = delete;
  ViewBackground& operator=(const ViewBackground&) = delete;

  // Whether `window`'s theme is a dark one: its background darker than mid-grey.
  static bool isDark(GtkWidget* window);

 private:
  static void onStyleUpdated(GtkWidget* window, gpointer self);
  static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  void update();

  WebKitWebView* view_;
  GtkWidget* window_;
  bool pageCommitted_ = false;
  glib::SignalConnection styleUpdated_;
  glib::SignalConnection loadChanged_;
};

}  // namespace quill::plugin::webkit
