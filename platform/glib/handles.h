// Ownership of what our code holds from GLib and the libraries on it: object references, errors,
// strings, lists, variants, parsed addresses, GDK events, cairo contexts, state kept with an
// object, and signal connections.
#pragma once

#include <gdk/gdk.h>
#include <glib-object.h>

#include <memory>
#include <string>
#include <utility>

namespace quill::glib {

// An owning handle for one GObject reference.
struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A new reference to `object`.
template <typename T>
GObjectPtr<T> retain(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

// A list that owns its links, not what they point to.
struct GListFree {
  void operator()(GList* list) const { g_list_free(list); }
};
using GListPtr = std::unique_ptr<GList, GListFree>;

struct GVariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

struct GUriUnref {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using GUriPtr = std::unique_ptr<GUri, GUriUnref>;

struct GdkEventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};
using GdkEventPtr = std::unique_ptr<GdkEvent, GdkEventFree>;

struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;

// The text of a GLib-owned string, or "" for none; frees it.
inline std::string takeString(char* text) {
  GCharPtr owned(text);
  return owned ? std::string(owned.get()) : std::string();
}

// A weak reference to one GObject: it does not keep the object alive and reads as nullptr once
// the object is gone.
template <typename T>
class WeakRef {
 public:
  explicit WeakRef(T* object) { g_weak_ref_init(&ref_, object); }
  WeakRef(const WeakRef&) = delete;
  WeakRef& operator=(const WeakRef&) = delete;
  ~WeakRef() { g_weak_ref_clear(&ref_); }

  // A new reference to the object, or nullptr if it is gone.
  GObjectPtr<T> get() const { return GObjectPtr<T>(static_cast<T*>(g_weak_ref_get(&ref_))); }

 private:
  mutable GWeakRef ref_;
};

// The key of the state keepWith() hands to an object; an object keeps one state under each key.
inline constexpr const char* kKeptStateKey = "quill-kept-state";

// Hands `state` to `owner` under `key`: it is deleted when `owner` is finalized. Returns the state.
// An object that many parts keep state with (a web context, the application) takes a key for each.
template <typename T>
T* keepWith(gpointer owner, std::unique_ptr<T> state, const char* key = kKeptStateKey) {
  T* raw = state.release();
  g_object_set_data_full(G_OBJECT(owner), key, raw, [](gpointer p) { delete static_cast<T*>(p); });
  return raw;
}

// The state keepWith() handed to `owner` under `key`, or nullptr if it has none.
template <typename T>
T* keptWith(gpointer owner, const char* key = kKeptStateKey) {
  return static_cast<T*>(g_object_get_data(G_OBJECT(owner), key));
}

// One signal handler, connected while this lives. The instance must outlive the connection; one
// whose handlers GLib has already dropped (a disposed widget) is left alone.
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(gpointer instance, const char* signal, GCallback handler, gpointer data,
                   GConnectFlags flags = GConnectFlags(0))
      : instance_(instance),
        id_(g_signal_connect_data(instance, signal, handler, data, nullptr, flags)) {}
  SignalConnection(SignalConnection&& other) noexcept
      : instance_(std::exchange(other.instance_, nullptr)), id_(std::exchange(other.id_, 0)) {}
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
      disconnect();
      instance_ = std::exchange(other.instance_, nullptr);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  ~SignalConnection() { disconnect(); }

 private:
  void disconnect() {
    if (id_ && g_signal_handler_is_connected(instance_, id_))
      g_signal_handler_disconnect(instance_, id_);
    instance_ = nullptr;
    id_ = 0;
  }

  gpointer instance_ = nullptr;
  gulong id_ = 0;
};

}  // namespace quill::glib
