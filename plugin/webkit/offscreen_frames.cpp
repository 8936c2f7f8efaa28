/*
 * Turns GTK's damage reports on the off-screen window into frames of a texture source. Each report
 * reaches deliver(), which shares the window's surface, copies its damaged part or, while held,
 * drops the report. Comparing shown_ with the window's surface tells a shared frame from a copy,
 * so each path that sets a frame also sets shown_.
 */
#include "plugin/webkit/offscreen_frames.h"

#include <cmath>

#include "platform/glib/handles.h"
#include "plugin/webkit/offscreen_host.h"

namespace quill::plugin::webkit {
namespace {

// Puts `source`, scaled, over `target` (within `clip` alone, when there is one).
void paint(cairo_surface_t* target, cairo_surface_t* source, double scale,
           const GdkRectangle* clip = nullptr) {
  const glib::CairoPtr owned(cairo_create(target));
  cairo_t* cr = owned.get();
  // Scaling comes before the clip, so the clip is in the window's units: at scale 2, a clip of 20
  // by 10 at (5, 5) covers 40 by 20 device pixels at (10, 10).
  cairo_scale(cr, scale, scale);
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  cairo_set_source_surface(cr, source, 0, 0);
  // Replaces the old pixels, alpha included; the default operator would blend transparent parts
  // over the previous frame.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
}

}  // namespace

OffscreenFrames::OffscreenFrames(GtkWidget* window, std::shared_ptr<texture::TextureSource> source)
    : window_(window),
      source_(std::move(source)),
      damaged_(window_, "damage-event", G_CALLBACK(onDamage), this) {}

gboolean OffscreenFrames::onDamage(GtkWidget*, GdkEventExpose* event, gpointer self) {
  static_cast<OffscreenFrames*>(self)->deliver(event->area);
  return FALSE;
}

void OffscreenFrames::hold() {
  held_ = true;
  cairo_surface_t* surface = offscreenHostSurface(window_);
  // At a higher scale the frame is already a copy, so there is nothing to detach.
  if (!surface || surface != shown_) return;
  auto copy = texture::adoptSurface(cairo_surface_create_similar(
      surface, CAIRO_CONTENT_COLOR_ALPHA, gtk_widget_get_allocated_width(window_),
      gtk_widget_get_allocated_height(window_)));
  paint(copy.get(), surface, 1);
  // This now differs from the window's surface, so at scale 1 the first damage after resume()
  // shares that surface again.
  shown_ = copy.get();
  source_->setFrame({std::move(copy), 1.0});
}

void OffscreenFrames::deliver(const GdkRectangle& damage) {
  cairo_surface_t* surface = offscreenHostSurface(window_);
  if (!surface || held_) return;
  double scale = 1, unused = 1;
  cairo_surface_get_device_scale(surface, &scale, &unused);
  if (scale != 1) {
    if (copy(surface, scale, damage)) source_->markFrameAvailable();
    return;
  }
  // Forgets the copy's size, so a return to a higher scale starts a new frame.
  copyWidth_ = copyHeight_ = 0;
  if (surface == shown_) {
    source_->markFrameAvailable();
    return;
  }
  shown_ = surface;
  source_->setFrame({texture::referenceSurface(surface), 1.0});
}

// Copies the damaged part into the frame's own surface; makes a new frame when the size changed.
// Returns whether the current frame was updated in place.
bool OffscreenFrames::copy(cairo_surface_t* surface, double scale, const GdkRectangle& damage) {
  const int width = gtk_widget_get_allocated_width(window_);
  const int height = gtk_widget_get_allocated_height(window_);
  const int deviceWidth = static_cast<int>(std::ceil(width * scale));
  const int deviceHeight = static_cast<int>(std::ceil(height * scale));
  const bool fresh = deviceWidth != copyWidth_ || deviceHeight != copyHeight_ ||
                     source_->currentFrame().surface.get() != shown_;
  if (fresh) {
    // Sized in the source's units, which its device scale turns into device pixels.
    auto target = texture::adoptSurface(
        cairo_surface_create_similar(surface, CAIRO_CONTENT_COLOR_ALPHA, width, height));
    // A similar surface takes over the device scale. It is set back to 1 because paint() scales by
    // itself, and the two would multiply.
    cairo_surface_set_device_scale(target.get(), 1, 1);
    shown_ = target.get();
    copyWidth_ = deviceWidth;
    copyHeight_ = deviceHeight;
    source_->setFrame({std::move(target), scale});
  }
  paint(shown_, surface, scale, fresh ? nullptr : &damage);
  // setFrame() came before the painting, so a new frame is announced once its pixels are there;
  // the false returned keeps deliver() from announcing it twice.
  if (fresh) source_->markFrameAvailable();
  return !fresh;
}

}  // namespace quill::plugin::webkit
