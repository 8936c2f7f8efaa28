#pragma once

#include <gtk/gtk.h>

#include <functional>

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
  ~CursorWatch();

 private:
  static void onRealize(GtkWidget* view, gpointer self);
  static void onCursor(GObject* window, GParamSpec*, gpointer self);
  void watch(GdkWindow* window);
  protocol::CursorType typeOf(GdkCursor* cursor) const;

  GtkWidget* view_;
  Changed changed_;
  GdkWindow* window_ = nullptr;
  gulong handler_ = 0;
  protocol::CursorType last_ = protocol::CursorType::Basic;
};

}  // namespace quill::plugin::webkit
