#include "plugin/webkit/keyboard_input.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <utility>

namespace quill::plugin::webkit {
KeyboardInput::KeyboardInput(GtkWindow* program, GtkWidget* offscreen, GtkWidget* view,
                             UnusedKey unused)
    : program_(program),
      offscreen_(offscreen),
      view_(view),
      unused_(std::move(unused)),
      // Connected, not connected-after: this runs before the window's own handler (accelerators,
      // mnemonics, focus moves), so a key meant for the page never reaches them.
      programPress_(program_, "key-press-event", G_CALLBACK(onProgramKey), this),
      programRelease_(program_, "key-release-event", G_CALLBACK(onProgramKey), this),
      programActivity_(program_, "notify::is-active", G_CALLBACK(onProgramActive), this),
      // A key the page did not use comes back through GTK's main loop to the view's toplevel. The
      // view waits for that echo and lets it pass without sending it to the page again; were it
      // never to arrive, the view would take the next real key for it and drop that key. So the
      // toplevel hands it to its focus widget, as GtkWindow does, but stops it there: GTK would
      // otherwise move the focus out of the view (Tab) or run accelerators. The keys the plug-in
      // acts on itself (undo and redo, the history, reload, the zoom, find) are taken from that
      // echo only, so the page sees every key first, and one it handles (its editor's own undo) is
      // not acted on twice.
      offscreenPress_(offscreen_, "key-press-event", G_CALLBACK(onOffscreenKey), this),
      offscreenRelease_(offscreen_, "key-release-event", G_CALLBACK(onOffscreenKey), this),
      offscreenRealize_(offscreen_, "realize", G_CALLBACK(onOffscreenRealized), this,
                        G_CONNECT_AFTER) {}

// Until then the window cannot be told it is active.
void KeyboardInput::onOffscreenRealized(GtkWidget*, gpointer self) {
  static_cast<KeyboardInput*>(self)->updateFocus();
}

void KeyboardInput::onProgramActive(GObject*, GParamSpec*, gpointer self) {
  static_cast<KeyboardInput*>(self)->updateFocus();
}

gboolean KeyboardInput::onProgramKey(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<KeyboardInput*>(data);
  // A window given the keys takes them through its own handler, which hands them to its focus
  // widget as GtkWindow does.
  GtkWidget* taker = self->keysTo_ ? GTK_WIDGET(self->keysTo_) : self->view_;
  GdkWindow* target = gtk_widget_get_window(taker);
  if (!self->focused_ || !target) return GDK_EVENT_PROPAGATE;
  glib::GdkEventPtr copy(gdk_event_copy(reinterpret_cast<GdkEvent*>(event)));
  g_set_object(&copy->key.window, target);
  gtk_widget_event(taker, copy.get());
  return GDK_EVENT_STOP;
}

gboolean KeyboardInput::onOffscreenKey(GtkWidget* window, GdkEventKey* event, gpointer data) {
  // The view lets its echo pass first; only a key nothing there used is ours.
  if (!gtk_window_propagate_key_event(GTK_WINDOW(window), event) && event->type == GDK_KEY_PRESS)
    static_cast<KeyboardInput*>(data)->unused_(*event);
  return GDK_EVENT_STOP;
}

void KeyboardInput::setFocused(bool focused) {
  focused_ = focused;
  updateFocus();
}

void KeyboardInput::giveKeysTo(GtkWindow* window) {
  keysTo_ = window;
  updateFocus();
}

// The one that loses the focus is told first, so that the page's blur comes before the bar's
// entry starts its input method, and the other way round. The page's window stays active while
// only the page's focus changes, as a window does while its focus moves between its widgets.
void KeyboardInput::updateFocus() {
  const bool page = focused_ && keysTo_ == nullptr;
  const bool active = gtk_widget_get_realized(offscreen_) &&
                      (gtk_window_is_active(program_) || focused_) && keysTo_ == nullptr;
  GtkWindow* window = focused_ ? keysTo_ : nullptr;
  if (pageFocused_ && !page) {
    pageFocused_ = false;
    if (active) {
      gtk_window_set_focus(GTK_WINDOW(offscreen_), nullptr);
    } else {
      offscreenActive_ = false;
      sendFocusChange(offscreen_, false);
    }
  }
  if (offscreenActive_ && !active) {
    offscreenActive_ = false;
    sendFocusChange(offscreen_, false);
  }
  if (focusedWindow_ != window) {
    if (focusedWindow_) sendFocusChange(GTK_WIDGET(focusedWindow_), false);
    focusedWindow_ = window;
    if (window) sendFocusChange(GTK_WIDGET(window), true);
  }
  if (active && !offscreenActive_) {
    offscreenActive_ = true;
    // Active, with the page's focus only if it has it: the view is the window's focus widget
    // only while it is.
    if (!page) gtk_window_set_focus(GTK_WINDOW(offscreen_), nullptr);
    sendFocusChange(offscreen_, true);
  }
  if (page && !pageFocused_) {
    pageFocused_ = true;
    // In an active window the focus widget is told at once.
    gtk_widget_grab_focus(view_);
  }
}

// Neither the off-screen window nor a pop-up gets the focus from the window manager; they get it
// from us, which makes the toplevel active and its focus widget focused (the page, the bar's
// entry), as a click on an on-screen window would.
void KeyboardInput::sendFocusChange(GtkWidget* toplevel, bool in) {
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window) return;
  glib::GdkEventPtr event(gdk_event_new(GDK_FOCUS_CHANGE));
  event->focus_change.window = GDK_WINDOW(g_object_ref(window));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = in;
  gtk_widget_event(toplevel, event.get());
}

}  // namespace quill::plugin::webkit
