// Where the view shows on the screen, for the small windows of ours that lie over it.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit::browser_ui {

class ViewWatch {
 public:
  // `moved` is called whenever where the view shows may have changed: the program's window moved,
  // resized, shown, hidden, minimised or restored, or the view given a new size.
  ViewWatch(GtkWidget* view, GtkWindow* parent, std::function<void()> moved);
  ViewWatch(const ViewWatch&) = delete;  // its handlers hold its address
  ViewWatch& operator=(const ViewWatch&) = delete;

  // The view's rectangle on the screen, or nothing while the program's window is not on it.
  std::optional<GdkRectangle> onScreen() const;

  // Lets go of the window and the view, for an owner that outlives them.
  void stop();

 private:
  static gboolean onConfigure(GtkWidget*, GdkEvent*, gpointer self);
  static void onAllocate(GtkWidget*, GdkRectangle*, gpointer self);
  static void onShownOrHidden(GtkWidget*, gpointer self);
  static gboolean onState(GtkWidget*, GdkEventWindowState* event, gpointer self);

  GtkWidget* view_;
  GtkWindow* parent_;
  std::function<void()> moved_;
  bool iconified_ = false;
  glib::SignalConnection configure_, allocate_, map_, unmap_, state_, viewAllocate_;
};

}  // namespace quill::plugin::webkit::browser_ui
