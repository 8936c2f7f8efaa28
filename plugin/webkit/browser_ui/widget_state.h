// State that lives exactly as long as a widget nobody else owns.
#pragma once

#include <gtk/gtk.h>

#include <memory>

namespace quill::plugin::webkit::browser_ui {

namespace detail {
template <typename T>
void dropState(GtkWidget* widget, gpointer state) {
  // Taking this handler off deletes the state (see keepUntilDestroyed), once: GTK emits
  // "destroy" again if the widget is disposed again.
  g_signal_handlers_disconnect_matched(
      widget, GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA), 0, 0, nullptr,
      reinterpret_cast<gpointer>(&dropState<T>), state);
}
}  // namespace detail

// Hands `state` to `widget`: it is deleted as the widget is destroyed, while the widget still has
// its handlers and its children, so what `state` connected to them it takes off itself.
template <typename T>
void keepUntilDestroyed(GtkWidget* widget, std::unique_ptr<T> state) {
  g_signal_connect_data(
      widget, "destroy", G_CALLBACK(&detail::dropState<T>), state.release(),
      [](gpointer state, GClosure*) { delete static_cast<T*>(state); }, GConnectFlags(0));
}

}  // namespace quill::plugin::webkit::browser_ui
