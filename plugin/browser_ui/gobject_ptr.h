// Lifetimes of the state the pop-ups and dialogs keep while they are open.
#pragma once

#include <glib-object.h>

#include <memory>

#include "plugin/gobject_ptr.h"

namespace quill::plugin::browser_ui {

// Hands `state` to `owner`: it is deleted when `owner` is finalized. Returns the state.
template <typename T>
T* keepWith(gpointer owner, std::unique_ptr<T> state) {
  T* raw = state.release();
  g_object_set_data_full(G_OBJECT(owner), "quill-browser-ui-state", raw,
                         [](gpointer p) { delete static_cast<T*>(p); });
  return raw;
}

}  // namespace quill::plugin::browser_ui
