#pragma once

#include <gtkmm/window.h>

namespace quill::testing {

// Real pointer input through the X server (XTEST), at coordinates inside `window`.
class XPointer {
 public:
  explicit XPointer(Gtk::Window& window) : window_(window) {}
  void moveTo(int x, int y);
  void click(unsigned button);

 private:
  Gtk::Window& window_;
};

}  // namespace quill::testing
