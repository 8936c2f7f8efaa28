#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// The view's window is active while the program window is, as an on-screen view's window would be,
// whether or not the view has the focus; the engine keeps its copy of the page only for a view in
// an active window, and without it a redraw waits for the page to paint anew.
// While the program says the view has the focus, takes the program window's key events before the
// window handles them and gives them to the view, whose own input-method context turns them into
// text (dead keys, compose and non-ASCII included). While it does not, the page gets no keys and
// the window keeps its own. A key press that nothing in the view used goes to `unused`. A window
// of ours over the view (the find bar) may take the keys from the page while the program says the
// view has the focus.
class KeyboardInput {
 public:
  using UnusedKey = std::function<void(const GdkEventKey& event)>;
  KeyboardInput(GtkWindow* program, GtkWidget* offscreen, GtkWidget* view, UnusedKey unused);
  KeyboardInput(const KeyboardInput&) = delete;
  KeyboardInput& operator=(const KeyboardInput&) = delete;

  void setFocused(bool focused);
  bool focused() const { return focused_; }

  // While `window` is given, the keys go to it (its focus widget, that widget's input method) and
  // the page has lost the focus to it; nullptr gives them back to the page. `window` must stay
  // until it is taken back.
  void giveKeysTo(GtkWindow* window);

 private:
  static gboolean onProgramKey(GtkWidget* window, GdkEventKey* event, gpointer self);
  static void onProgramActive(GObject* window, GParamSpec*, gpointer self);
  static void onOffscreenRealized(GtkWidget* offscreen, gpointer self);
  static gboolean onOffscreenKey(GtkWidget* window, GdkEventKey* event, gpointer self);
  // Tells the page and the window that has the keys whether they have the focus.
  void updateFocus();
  static void sendFocusChange(GtkWidget* toplevel, bool in);

  GtkWindow* program_;
  GtkWidget* offscreen_;
  GtkWidget* view_;
  UnusedKey unused_;
  bool focused_ = false;
  GtkWindow* keysTo_ = nullptr;         // the window given the keys, if any
  bool offscreenActive_ = false;        // as the off-screen window was last told
  bool pageFocused_ = false;            // as the page was last told
  GtkWindow* focusedWindow_ = nullptr;  // the window last told it has the focus
  glib::SignalConnection programPress_, programRelease_, programActivity_, offscreenPress_,
      offscreenRelease_, offscreenRealize_;
};

}  // namespace quill::plugin::webkit
