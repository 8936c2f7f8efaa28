// Real pointer input through the X server (XTEST), for widgets that are on screen.
#pragma once

#include <gtk/gtk.h>

namespace quill::testing {

// Points are in `widget`'s own coordinates.
class XPointer {
 public:
  explicit XPointer(GtkWidget* widget) : widget_(widget) {}
  void moveTo(int x, int y);
  void click(unsigned button);  // where the pointer is
  void press(unsigned button);
  void release(unsigned button);

 private:
  GtkWidget* widget_;
};

}  // namespace quill::testing
