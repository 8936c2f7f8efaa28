/*
 * Follows the cursor property of the view's GdkWindow and reports changes of its protocol type.
 * The window exists only once the view is realized, so watching starts in the constructor or waits
 * for "realize". From then on onCursor translates each new cursor with typeOf and passes it on if
 * the type differs from `last_`.
 */
#include "plugin/webkit/cursor_watch.h"

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

CursorWatch::CursorWatch(GtkWidget* view, Changed changed)
    : view_(view), changed_(std::move(changed)) {
  if (GdkWindow* window = gtk_widget_get_window(view_))
    watch(window);
  else
    realized_ = {view_, "realize", G_CALLBACK(onRealize), this};
}

void CursorWatch::onRealize(GtkWidget* view, gpointer self) {
  static_cast<CursorWatch*>(self)->watch(gtk_widget_get_window(view));
}

void CursorWatch::watch(GdkWindow* window) {
  // The first window is kept; later calls change nothing.
  if (window_ || !window) return;
  // Set before the signal is connected, because typeOf needs it for the display.
  window_ = glib::retain(window);
  cursorSet_ = {window, "notify::cursor", G_CALLBACK(onCursor), this};
}

void CursorWatch::onCursor(GObject* window, GParamSpec*, gpointer data) {
  auto* self = static_cast<CursorWatch*>(data);
  const auto type = self->typeOf(gdk_window_get_cursor(GDK_WINDOW(window)));
  // Different cursors can share a type: going from "text" to "vertical-text" reports nothing.
  if (type == self->last_) return;
  self->last_ = type;
  self->changed_(type);
}

protocol::CursorType CursorWatch::typeOf(GdkCursor* cursor) const {
  using protocol::CursorType;
  // Must come before the loop: a name the cursor theme lacks can yield a null candidate, which
  // would equal a null cursor.
  if (!cursor) return CursorType::Basic;
  static constexpr struct {
    const char* name;
    CursorType type;
  } kNamed[] = {{"pointer", CursorType::Click},      {"text", CursorType::Text},
                {"vertical-text", CursorType::Text}, {"crosshair", CursorType::Precise},
                {"wait", CursorType::Wait},          {"progress", CursorType::Wait}};
  GdkDisplay* display = gdk_window_get_display(window_.get());
  for (const auto& named : kNamed) {
    glib::GObjectPtr<GdkCursor> candidate(gdk_cursor_new_from_name(display, named.name));
    if (candidate.get() == cursor) return named.type;
  }
  return CursorType::Basic;
}

}  // namespace quill::plugin::webkit
