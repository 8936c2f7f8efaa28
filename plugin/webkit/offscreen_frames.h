#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "platform/glib/handles.h"
#include "platform/texture/texture_registry.h"

namespace quill::plugin::webkit {

// Hands the off-screen window's pixels to a texture source each time GTK reports damage. At scale
// 1 the frame is the window's own surface, shared. At a higher scale GDK's surface carries that
// scale as its cairo device scale, while a frame is plain device pixels with the scale beside it:
// the damaged part is copied into a surface of the same kind (on the X server, for an X surface).
// A view of GDK's surface with its own device scale cannot be used instead: it stops GDK's
// painting into the window.
class OffscreenFrames {
 public:
  OffscreenFrames(GtkWidget* window, std::shared_ptr<texture::TextureSource> source);
  OffscreenFrames(const OffscreenFrames&) = delete;
  OffscreenFrames& operator=(const OffscreenFrames&) = delete;

  // While the view is off screen nothing paints it; back on screen, its window's first paints show
  // what the view kept (a blank, then the page as it was) before the engine's paint of the page as
  // it is now. From hold() to resume() the frame stays as it was, and at scale 1 it becomes a copy,
  // since those paints go to the window's own surface.
  void hold();
  void resume() { held_ = false; }

 private:
  static gboolean onDamage(GtkWidget* widget, GdkEventExpose* event, gpointer self);
  void deliver(const GdkRectangle& damage);
  bool copy(cairo_surface_t* surface, double scale, const GdkRectangle& damage);

  GtkWidget* window_;
  std::shared_ptr<texture::TextureSource> source_;
  // The surface the current frame shows; the frame holds a reference, so it stays unique.
  cairo_surface_t* shown_ = nullptr;
  int copyWidth_ = 0, copyHeight_ = 0;
  bool held_ = false;
  glib::SignalConnection damaged_;
};

}  // namespace quill::plugin::webkit
