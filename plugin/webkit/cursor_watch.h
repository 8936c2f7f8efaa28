#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/glib/handles.h"
#include "platform/protocol/quill_pane.h"

namespace quill::plugin::webkit {

// Reports the page's mouse cursor as a protocol code whenever the engine sets a new cursor on the
// view's window. GDK keeps one cursor per name and display, so a cursor is recognised by
// comparing it with the named cursors.
class CursorWatch {
 public:
  using Changed = std::function<void(protocol::CursorType type)>;
  CursorWatch(GtkWidget* view, Changed changed);
  CursorWatch(const CursorWatch&) = delete;
  CursorWatch& operator=(const CursorWatch&) = delete;

 private:
  static void onRealize(GtkWidget* view, gpointer self);
  static void onCursor(GObject* window, GParamSpec*, gpointer self);
  void watch(GdkWindow* window);
  protocol::CursorType typeOf(GdkCursor* cursor) const;

  GtkWidget* view_;
  Changed changed_;
  protocol::CursorType last_ = protocol::CursorType::Basic;
  glib::SignalConnection realized_;
  glib::GObjectPtr<GdkWindow> window_;  // the view's, once it is realized
  glib::SignalConnection cursorSet_;
};

}  // namespace quill::plugin::webkit
