/*
 * Turns several signals of a window and of a view inside it into one call without arguments,
 * `moved_`. The receiver can then ask onScreen(), which works the rectangle out afresh from the
 * widgets. The only state carried from one signal to the next is `iconified_`, written by onState
 * and read by onScreen.
 */
#include "plugin/webkit/browser_ui/view_watch.h"

#include "plugin/webkit/browser_ui/placement.h"

namespace quill::plugin::webkit::browser_ui {

ViewWatch::ViewWatch(GtkWidget* view, GtkWindow* parent, std::function<void()> moved)
    : view_(view), parent_(parent), moved_(std::move(moved)) {
  configure_ = {parent, "configure-event", G_CALLBACK(onConfigure), this};
  allocate_ = {parent, "size-allocate", G_CALLBACK(onAllocate), this, G_CONNECT_AFTER};
  map_ = {parent, "map", G_CALLBACK(onShownOrHidden), this};
  unmap_ = {parent, "unmap", G_CALLBACK(onShownOrHidden), this};
  state_ = {parent, "window-state-event", G_CALLBACK(onState), this};
  viewAllocate_ = {view, "size-allocate", G_CALLBACK(onAllocate), this, G_CONNECT_AFTER};
}

std::optional<GdkRectangle> ViewWatch::onScreen() const {
  GdkWindow* parentWindow = gtk_widget_get_window(GTK_WIDGET(parent_));
  // A minimised window can still count as mapped, so `iconified_` is asked as well.
  if (parentWindow == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(parent_)) || iconified_)
    return std::nullopt;
  GdkRectangle shown = toParent(
      view_, parent_,
      {0, 0, gtk_widget_get_allocated_width(view_), gtk_widget_get_allocated_height(view_)});
  int left = 0, top = 0;
  gdk_window_get_origin(parentWindow, &left, &top);
  // For example, a view at 10, 40 in the window, whose origin is at 100, 200, ends up at 110, 240.
  shown.x += left;
  shown.y += top;
  return shown;
}

void ViewWatch::stop() {
  // Only the signals end here: `view_` and `parent_` stay set, so onScreen() still needs both
  // widgets alive.
  for (glib::SignalConnection* connection :
       {&configure_, &allocate_, &map_, &unmap_, &state_, &viewAllocate_})
    *connection = {};
}

gboolean ViewWatch::onConfigure(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<ViewWatch*>(self)->moved_();
  return GDK_EVENT_PROPAGATE;
}

void ViewWatch::onAllocate(GtkWidget*, GdkRectangle*, gpointer self) {
  static_cast<ViewWatch*>(self)->moved_();
}

void ViewWatch::onShownOrHidden(GtkWidget*, gpointer self) {
  static_cast<ViewWatch*>(self)->moved_();
}

gboolean ViewWatch::onState(GtkWidget*, GdkEventWindowState* event, gpointer self) {
  auto* watch = static_cast<ViewWatch*>(self);
  // Set before `moved_` runs, so an onScreen() called from it sees the new state.
  watch->iconified_ = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  watch->moved_();
  return GDK_EVENT_PROPAGATE;
}

}  // namespace quill::plugin::webkit::browser_ui
