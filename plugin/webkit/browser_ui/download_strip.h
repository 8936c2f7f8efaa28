// The download strip: one small window over the bottom of the view on the program's window, with
// a row for each download until the user dismisses it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/download_row.h"
#include "plugin/webkit/browser_ui/view_watch.h"

namespace quill::plugin::webkit::browser_ui {

class DownloadStrip {
 public:
  DownloadStrip(GtkWidget* view, GtkWindow* parent);

  // The strip of `view` over `parent`, owned by its own window, which goes with either of them.
  static DownloadStrip* install(GtkWidget* view, GtkWindow* parent);
  // The strip whose window is `window`, or nullptr.
  static DownloadStrip* of(GtkWidget* window);

  GtkWidget* view() const { return view_; }
  GtkWidget* window() const { return window_; }

  // A new row at the end; `cancel` stops its download.
  DownloadRow* addRow(const std::string& name, std::function<void()> cancel);

 private:
  // Sizes the strip to its rows, puts it over the bottom of the view where the program's window
  // shows it, and shows it while it has rows and that window is on screen.
  void place();

  // Moves the strip's top left corner to the screen's (x, y) unless it is there already: a move
  // makes GTK allocate the strip again, and so call onAllocate.
  void moveTo(int x, int y);

  static void onDestroy(GtkWidget*, gpointer self);
  static void onAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self);

  GtkWidget* view_;
  GtkWindow* parent_;
  GtkWidget* window_;
  GtkWidget* scroller_;
  GtkWidget* rows_;
  GdkPoint bottomLeft_ = {0, 0};  // the view's bottom left corner on the screen
  ViewWatch watch_;
  glib::SignalConnection viewDestroy_;
};

}  // namespace quill::plugin::webkit::browser_ui
