#include "plugin/webkit/pointer_input.h"

#include <gdk/gdkx.h>

#include <cstdlib>
#include <memory>

#include "platform/glib/handles.h"
#include "platform/protocol/gdk_modifiers.h"
#include "platform/protocol/quill_pane.h"

namespace quill::plugin::webkit {
namespace {

// The buttons held with the keyboard's modifiers, as GDK gives an event's state; the reader let
// no other bit through.
GdkModifierType stateOf(GdkModifierType buttons, protocol::Modifiers modifiers) {
  return GdkModifierType(buttons | protocol::modifiersOf(modifiers));
}

// For telling double clicks from single ones.
std::uint32_t clickClock() { return static_cast<std::uint32_t>(g_get_monotonic_time() / 1000); }

// A menu or pop-up that a press opens grabs the pointer and keyboard with the press's time, and the
// X server refuses a grab whose time is not its own. The last press or key the display saw is the
// one that sent this message.
std::uint32_t eventTime(GtkWidget* view) {
  GdkDisplay* display = gtk_widget_get_display(view);
  if (GDK_IS_X11_DISPLAY(display))
    if (const std::uint32_t time = gdk_x11_display_get_user_time(display)) return time;
  return clickClock();
}

// GDK has state bits for the first five buttons only.
GdkModifierType maskOf(int button) {
  return button >= 1 && button <= 5 ? GdkModifierType(GDK_BUTTON1_MASK << (button - 1))
                                    : GdkModifierType(0);
}

}  // namespace

GdkEvent* PointerInput::newEvent(GdkEventType type) {
  GdkEvent* event = gdk_event_new(type);
  GdkWindow* window = gtk_widget_get_window(view_);
  // Every event kind we make keeps its window in the same place.
  event->any.window = window ? GDK_WINDOW(g_object_ref(window)) : nullptr;
  event->any.send_event = TRUE;
  gdk_event_set_device(
      event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view_))));
  return event;
}

// Through GDK's own queue, in order, as events from the X server come: the engine peeks at that
// queue to tell a double click's second press from a plain one.
void PointerInput::dispatch(GdkEvent* event) {
  glib::GdkEventPtr owned(event);
  if (!event->any.window) return;
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS ||
      event->type == GDK_3BUTTON_PRESS || event->type == GDK_BUTTON_RELEASE)
    gdk_event_put(event);
  else
    gtk_widget_event(view_, event);
}

void PointerInput::motion(int x, int y, GdkModifierType state) {
  GdkEvent* e = newEvent(GDK_MOTION_NOTIFY);
  e->motion.time = eventTime(view_);
  e->motion.x = e->motion.x_root = x;
  e->motion.y = e->motion.y_root = y;
  e->motion.state = state;
  dispatch(e);
}

void PointerInput::button(GdkEventType type, int x, int y, int button, GdkModifierType state) {
  GdkEvent* e = newEvent(type);
  e->button.time = eventTime(view_);
  e->button.x = e->button.x_root = x;
  e->button.y = e->button.y_root = y;
  e->button.button = static_cast<guint>(button);
  e->button.state = state;
  dispatch(e);
}

void PointerInput::move(int x, int y, protocol::Modifiers modifiers) {
  motion(x, y, stateOf(GdkModifierType(0), modifiers));
}

// A drag with no press seen (a press before the view came) is the primary button's.
void PointerInput::drag(int x, int y, protocol::Modifiers modifiers) {
  motion(x, y, stateOf(held_ ? held_ : GDK_BUTTON1_MASK, modifiers));
}

void PointerInput::press(int x, int y, int button, protocol::Modifiers modifiers) {
  gint doubleClickTime = 400, doubleClickDistance = 5;
  g_object_get(gtk_widget_get_settings(view_), "gtk-double-click-time", &doubleClickTime,
               "gtk-double-click-distance", &doubleClickDistance, nullptr);
  const auto now = clickClock();
  const bool quick = clickCount_ > 0 && clickCount_ < 3 && button == lastButton_ &&
                     now - lastPressTime_ <= static_cast<std::uint32_t>(doubleClickTime) &&
                     std::abs(x - lastPressX_) <= doubleClickDistance &&
                     std::abs(y - lastPressY_) <= doubleClickDistance;
  clickCount_ = quick ? clickCount_ + 1 : 1;
  lastPressTime_ = now;
  lastPressX_ = x;
  lastPressY_ = y;
  lastButton_ = button;
  // As X reports them, a press carries the buttons held before it, a release those held until it.
  const auto before = stateOf(held_, modifiers);
  held_ = GdkModifierType(held_ | maskOf(button));
  this->button(GDK_BUTTON_PRESS, x, y, button, before);
  if (clickCount_ == 2) this->button(GDK_2BUTTON_PRESS, x, y, button, before);
  if (clickCount_ == 3) this->button(GDK_3BUTTON_PRESS, x, y, button, before);
}

void PointerInput::release(int x, int y, int button, protocol::Modifiers modifiers) {
  const auto before = stateOf(held_ ? held_ : maskOf(button), modifiers);
  held_ = GdkModifierType(held_ & ~maskOf(button));
  this->button(GDK_BUTTON_RELEASE, x, y, button, before);
}

void PointerInput::scroll(int x, int y, int dx, int dy, protocol::Modifiers modifiers) {
  GdkEvent* e = newEvent(GDK_SCROLL);
  e->scroll.time = eventTime(view_);
  e->scroll.x = e->scroll.x_root = x;
  e->scroll.y = e->scroll.y_root = y;
  // One notch on the channel is one unit of a smooth scroll, which the engine scrolls as far as a
  // real wheel's notch.
  e->scroll.direction = GDK_SCROLL_SMOOTH;
  e->scroll.delta_x = dx / protocol::kScrollPixelsPerNotch;
  e->scroll.delta_y = dy / protocol::kScrollPixelsPerNotch;
  e->scroll.state = stateOf(held_, modifiers);
  dispatch(e);
}

}  // namespace quill::plugin::webkit
