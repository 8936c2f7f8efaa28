#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace quill::testing {

// Runs the GLib loop until `done` holds, for at most `limit` of real time. It waits for the toolkit
// (mapping, layout, painting) and for other processes (the engine's, a server's), never for a
// delay of the program's own, which runs in virtual time. The loop wakes every 20 ms, at a low
// priority, so that a condition nothing in this process signals (a file another process writes)
// is still seen, and a slow condition never starves GTK's redraws.
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const guint wake = g_timeout_add_full(
      G_PRIORITY_LOW, 20, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  bool met = done();
  while (!met && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, TRUE);
    met = done();
  }
  g_source_remove(wake);
  return met;
}

}  // namespace quill::testing
