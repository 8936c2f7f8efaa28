#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/window.h>

namespace quill::window {

// The window's own controls where it has no title bar: a strip that moves the window when dragged,
// then small minimise, maximise and close buttons, floating in the top-right corner over the
// content.
class WindowButtonsBar : public Gtk::Box {
 public:
  explicit WindowButtonsBar(Gtk::Window& window);

 private:
  bool onStripPressed(GdkEventButton* event);
  bool onStateChanged(GdkEventWindowState* event);
  void toggleMaximised();

  Gtk::Window& window_;
  Gtk::EventBox dragStrip_;
  Gtk::Button minimise_;
  Gtk::Button maximise_;
  Gtk::Button close_;
};

}  // namespace quill::window
