#pragma once

#include <gtk/gtk.h>

#include <cstdint>

#include "platform/protocol/quill_pane.h"

namespace quill::plugin::webkit {

// Turns the program's pointer messages into the GDK events an on-screen view would get: buttons as
// GDK numbers them, with the time and the click count GDK gives (a second quick press of the same
// button nearby also comes as GDK_2BUTTON_PRESS, a third as GDK_3BUTTON_PRESS), moves with the
// buttons held, and wheel scrolling as smooth deltas. Every event's state also holds the keyboard
// modifiers the program's window had at it (protocol::modifier, GDK's own bits).
class PointerInput {
 public:
  explicit PointerInput(GtkWidget* view) : view_(view) {}

  void move(int x, int y, protocol::Modifiers modifiers);
  void drag(int x, int y, protocol::Modifiers modifiers);
  void press(int x, int y, int button, protocol::Modifiers modifiers);
  void release(int x, int y, int button, protocol::Modifiers modifiers);
  // Deltas in logical pixels; positive scrolls down and right.
  void scroll(int x, int y, int dx, int dy, protocol::Modifiers modifiers);
  // A drag and drop took the pointer while buttons were held: their releases went to the drag,
  // and no button is down any more for the moves that follow.
  void forgetButtons() { held_ = GdkModifierType(0); }

 private:
  void motion(int x, int y, GdkModifierType state);
  void button(GdkEventType type, int x, int y, int button, GdkModifierType state);
  GdkEvent* newEvent(GdkEventType type);
  void dispatch(GdkEvent* event);

  GtkWidget* view_;
  std::uint32_t lastPressTime_ = 0;
  int lastPressX_ = 0, lastPressY_ = 0;
  int lastButton_ = 0;
  int clickCount_ = 0;
  GdkModifierType held_ = GdkModifierType(0);  // the buttons down
};

}  // namespace quill::plugin::webkit
