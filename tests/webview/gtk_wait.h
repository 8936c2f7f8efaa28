#pragma once

#include <gtkmm/main.h>
#include <gtkmm/widget.h>

#include <chrono>
#include <functional>

namespace quill::testing {

// gtkmm's wrappers, on top of the gtk_init_check that every test binary runs. Safe to call again.
inline void initGtkmm() { Gtk::Main::init_gtkmm_internals(); }

// Runs the GLib loop until `done` holds, for at most `limit` of real time. It waits for the toolkit
// (mapping, layout, painting), never for a delay of the program's own, which runs in virtual time.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
  bool expired = false;
  const guint guard = g_timeout_add(
      static_cast<guint>(limit.count()),
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(guard);
  return done();
}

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
