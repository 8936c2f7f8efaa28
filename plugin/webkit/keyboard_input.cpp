#include "plugin/webkit/keyboard_input.h"

#include <memory>

namespace quill::plugin::webkit {
namespace {

struct EventFree {
  void operator()(GdkEvent* e) const { gdk_event_free(e); }
};
using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

}  // namespace

KeyboardInput::KeyboardInput(GtkWindow* program, GtkWidget* offscreen, GtkWidget* view)
    : program_(program), offscreen_(offscreen), view_(view) {
  // Connected, not connected-after: this runs before the window's own handler (accelerators,
  // mnemonics, focus moves), so a key meant for the page never reaches them.
  programHandlers_[0] =
      g_signal_connect(program_, "key-press-event", G_CALLBACK(onProgramKey), this);
  programHandlers_[1] =
      g_signal_connect(program_, "key-release-event", G_CALLBACK(onProgramKey), this);
  // A key the page did not use comes back to the view's toplevel, where GTK would move the focus
  // out of the view (Tab) or run accelerators: it stops there instead.
  g_signal_connect(offscreen_, "key-press-event", G_CALLBACK(onOffscreenKey), this);
  g_signal_connect(offscreen_, "key-release-event", G_CALLBACK(onOffscreenKey), this);
}

KeyboardInput::~KeyboardInput() {
  for (gulong id : programHandlers_) g_signal_handler_disconnect(program_, id);
}

gboolean KeyboardInput::onProgramKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<KeyboardInput*>(data);
  GdkWindow* target = gtk_widget_get_window(self->view_);
  if (!self->focused_ || !target) return GDK_EVENT_PROPAGATE;
  EventPtr copy(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
  if (copy->key.window) g_object_unref(copy->key.window);
  copy->key.window = GDK_WINDOW(g_object_ref(target));
  gtk_widget_event(self->view_, copy.get());
  return GDK_EVENT_STOP;
}

gboolean KeyboardInput::onOffscreenKey(GtkWidget*, GdkEventKey*, gpointer) {
  return GDK_EVENT_STOP;
}

void KeyboardInput::setFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  if (focused) gtk_widget_grab_focus(view_);
  sendFocusChange(focused);
}

// The off-screen window never gets focus from the window manager; it gets it from us, which makes
// the view's toplevel active and the page focused, as a click on an on-screen window would.
void KeyboardInput::sendFocusChange(bool in) {
  GdkWindow* window = gtk_widget_get_window(offscreen_);
  if (!window) return;
  EventPtr event(gdk_event_new(GDK_FOCUS_CHANGE));
  event->focus_change.window = GDK_WINDOW(g_object_ref(window));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = in;
  gtk_widget_event(offscreen_, event.get());
}

}  // namespace quill::plugin::webkit
