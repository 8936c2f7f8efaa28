#pragma once

#include <gdkmm/rgba.h>

namespace quill::window {

enum class TitleBarStyle { Normal, Hidden };
enum class WindowButtons { Visible, Hidden };

// What the program asks of its window. Anything not named here (title, size limits, always-on-top,
// full screen) is left as the window has it.
struct WindowOptions {
  int width = 0;
  int height = 0;
  bool center = false;
  Gdk::RGBA backgroundColor;
  bool skipTaskbar = false;
  TitleBarStyle titleBarStyle = TitleBarStyle::Normal;
  WindowButtons windowButtonVisibility = WindowButtons::Visible;
};

}  // namespace quill::window
