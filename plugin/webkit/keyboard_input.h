#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// While the program says the view has the focus, takes the program window's key events before the
// window handles them and gives them to the view, whose own input-method context turns them into
// text (dead keys, compose and non-ASCII included). While it does not, the page gets no keys and
// the window keeps its own. A key press that nothing in the view used goes to `unused`.
class KeyboardInput {
 public:
  using UnusedKey = std::function<void(const GdkEventKey& event)>;
  KeyboardInput(GtkWindow* program, GtkWidget* offscreen, GtkWidget* view, UnusedKey unused);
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
  UnusedKey unused_;
  bool focused_ = false;
  glib::SignalConnection programPress_, programRelease_, offscreenPress_, offscreenRelease_;
};

}  // namespace quill::plugin::webkit
