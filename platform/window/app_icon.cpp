/*
 * Paints the icon with cairo on a 64-unit grid scaled to the requested size, then copies the
 * surface into a pixbuf.
 */
#include "platform/window/app_icon.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdk.h>

#include <numbers>

namespace quill::window {

Glib::RefPtr<Gdk::Pixbuf> drawAppIcon(int size) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
  auto cr = Cairo::Context::create(surface);
  cr->scale(size / 64.0, size / 64.0);

  // A rounded square in deep violet.
  const double r = 14;
  cr->begin_new_sub_path();
  // Cairo joins each arc to the one before with a straight line, so four quarter turns give the
  // whole outline; this one runs from (50, 0) to (64, 14).
  cr->arc(64 - r, r, r, -std::numbers::pi / 2, 0);
  cr->arc(64 - r, 64 - r, r, 0, std::numbers::pi / 2);
  cr->arc(r, 64 - r, r, std::numbers::pi / 2, std::numbers::pi);
  cr->arc(r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cr->close_path();
  cr->set_source_rgb(0x4f / 255.0, 0x37 / 255.0, 0x8b / 255.0);
  cr->fill();

  // A white feather from the top right down to a nib at the bottom left.
  cr->move_to(50, 10);
  cr->curve_to(30, 14, 20, 30, 18, 46);
  cr->line_to(24, 40);
  cr->curve_to(36, 38, 48, 26, 50, 10);
  cr->close_path();
  cr->set_source_rgb(1, 1, 1);
  cr->fill();
  cr->set_line_width(3);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->move_to(24, 40);
  cr->line_to(14, 54);
  cr->stroke();

  // The call returns a new reference, which Glib::wrap takes over without adding another.
  return Glib::wrap(gdk_pixbuf_get_from_surface(surface->cobj(), 0, 0, size, size));
}

}  // namespace quill::window
