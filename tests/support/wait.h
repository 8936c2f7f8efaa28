#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

namespace quill::testing {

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

}  // namespace quill::testing
