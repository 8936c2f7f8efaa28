#pragma once

#include <gtk/gtk.h>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// While the program says the view has the focus, takes the program window's key events before the
// window handles them and gives them to the view, whose own input-method context turns them into
// text (dead keys, compose and non-ASCII included). While it does not, the page gets no keys and
// the window keeps its own.
class KeyboardInput {
 public:
  KeyboardInput(GtkWindow* program, GtkWidget* offscreen, GtkWidget* view);
  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;

  void setFocused(bool focused);
  bool focused() const { return focused_; }

 private:
  static gboolean onProgramKey(GtkWidget* window, GdkEventKey* event, gpointer self);
  static gboolean onOffscreenKey(GtkWidget* window, GdkEventKey* event, gpointer self);
  void sendFocusChange(bool in);

  GtkWindow* program_;
  GtkWidget* offscreen_;
  GtkWidget* view_;
  bool focused_ = false;
  glib::SignalConnection programPress_, programRelease_, offscreenPress_, offscreenRelease_;
};

}  // namespace quill::plugin::webkit
