#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/async/loop.h"
#include "plugin/gobject_ptr.h"

namespace quill::plugin::webkit {

// Owning handles for the other GLib things the glue holds (GObjectPtr is the plug-in's).
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// The text of a GLib-owned string, or "" for none; frees it.
inline std::string takeString(char* text) {
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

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
