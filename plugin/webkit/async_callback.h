#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>

#include "platform/async/loop.h"

namespace quill::plugin::webkit {

// A GIO-style callback as a C++ function: asyncSlot() makes the user data, asyncDone the callback.
// The function runs as one event of our loop, so whatever it completes resumes before the next.
using AsyncDone = std::function<void(GObject* source, GAsyncResult* result)>;

inline gpointer asyncSlot(AsyncDone done) {
  return std::make_unique<AsyncDone>(std::move(done)).release();
}

inline void asyncDone(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<AsyncDone> done(static_cast<AsyncDone*>(data));
  async::runAsEvent([&] { (*done)(source, result); });
}

}  // namespace quill::plugin::webkit
