#pragma once

#include <gtk/gtk.h>

#include <cstdint>

namespace quill::plugin::webkit {

// Turns the program's pointer messages into the GDK events an on-screen view would get: the left
// button, with the time and the click count GDK gives (a second quick press nearby also comes as
// GDK_2BUTTON_PRESS, a third as GDK_3BUTTON_PRESS), and wheel scrolling as smooth deltas.
class PointerInput {
 public:
  explicit PointerInput(GtkWidget* view) : view_(view) {}

  void move(int x, int y);
  void drag(int x, int y);
  void press(int x, int y);
  void release(int x, int y);
  // Deltas in logical pixels; positive scrolls down and right.
  void scroll(int x, int y, int dx, int dy);

 private:
  void motion(int x, int y, GdkModifierType state);
  void button(GdkEventType type, int x, int y, GdkModifierType state);
  GdkEvent* newEvent(GdkEventType type);
  void dispatch(GdkEvent* event);

  GtkWidget* view_;
  std::uint32_t lastPressTime_ = 0;
  int lastPressX_ = 0, lastPressY_ = 0;
  int clickCount_ = 0;
  bool pressed_ = false;
};

}  // namespace quill::plugin::webkit
