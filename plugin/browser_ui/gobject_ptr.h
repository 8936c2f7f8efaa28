// Owning handles for the GObjects the pop-ups and dialogs keep while they are open.
#pragma once

#include <glib-object.h>

#include <memory>

namespace quill::plugin::browser_ui {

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

// Hands `state` to `owner`: it is deleted when `owner` is finalized. Returns the state.
template <typename T>
T* keepWith(gpointer owner, std::unique_ptr<T> state) {
  T* raw = state.release();
  g_object_set_data_full(G_OBJECT(owner), "quill-browser-ui-state", raw,
                         [](gpointer p) { delete static_cast<T*>(p); });
  return raw;
}

}  // namespace quill::plugin::browser_ui
