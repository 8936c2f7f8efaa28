#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"
#include "plugin/webkit/offscreen_frames.h"

namespace quill::plugin::webkit {

// Shows the off-screen window while the program's window is on screen and hides it while that
// window is minimised, hidden, or on another workspace (where a window manager unmaps it). The
// engine takes a view whose window is hidden for a view nobody sees: the page's document is hidden,
// its animation frames stop and its timers slow down, and nothing is painted, so no frame is
// copied. Back on screen, the frames wait for the engine's first paint of the page as it is now.
class WindowVisibility {
 public:
  WindowVisibility(GtkWindow* program, GtkWidget* offscreen, WebKitWebView* view,
                   OffscreenFrames& frames);
  WindowVisibility(const WindowVisibility&) = delete;
  WindowVisibility& operator=(const WindowVisibility&) = delete;
  ~WindowVisibility();

 private:
  static gboolean onProgramState(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean onProgramMap(GtkWidget*, GdkEventAny*, gpointer self);
  void update();
  void resumeFramesOnceRepainted();
  void resumeFrames(unsigned shown);

  GtkWindow* program_;
  GtkWidget* offscreen_;
  WebKitWebView* view_;
  OffscreenFrames& frames_;
  bool mapped_;  // by the X server, as its map and unmap events say
  // Counts the returns on screen and the leaves, so that a late answer for an earlier return is
  // known.
  unsigned shown_ = 0;
  std::shared_ptr<WindowVisibility*> self_ = std::make_shared<WindowVisibility*>(this);
  async::Timer repaintBound_;
  glib::SignalConnection state_, mapEvent_, unmapEvent_;
};

}  // namespace quill::plugin::webkit
