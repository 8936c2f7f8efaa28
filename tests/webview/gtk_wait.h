#pragma once

#include <gtkmm/main.h>
#include <gtkmm/widget.h>

#include "tests/support/wait.h"

namespace quill::testing {

// gtkmm's wrappers, on top of the gtk_init_check that every test binary runs. Safe to call again.
inline void initGtkmm() { Gtk::Main::init_gtkmm_internals(); }

// Runs the loop until `widget`'s frame clock has painted `frames` more frames.
inline bool waitFrames(Gtk::Widget& widget, int frames = 2) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
  if (!clock) return false;
  int painted = 0;
  const gulong id =
      g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](int* n) { ++*n; }), &painted);
  const bool ok = waitFor([&] {
    if (painted < frames) gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
    return painted >= frames;
  });
  g_signal_handler_disconnect(clock, id);
  return ok;
}

}  // namespace quill::testing
