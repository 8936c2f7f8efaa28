#include "platform/window/window_icon.h"

#include <gtkmm/icontheme.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "platform/log/log.h"

namespace quill::window {

// Each size is asked for: given only the name, GTK lists the theme's sizes in no set order and
// stops at the first that overflows the window manager's icon property (512 px), which can leave a
// window with two sizes. The PNG is scaled, not the SVG drawn: drawing it would load an SVG
// renderer, several megabytes, for these few pixels.
void setDefaultWindowIcon(const char* name) {
  const auto theme = Gtk::IconTheme::get_default();
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  try {
    for (int size : {16, 24, 32, 48, 64, 128, 256})
      icons.push_back(
          theme->load_icon(name, size, Gtk::ICON_LOOKUP_FORCE_SIZE | Gtk::ICON_LOOKUP_NO_SVG));
  } catch (const Glib::Error& e) {
    log::message(std::string("The window has no icon: ") + e.what());
    return;
  }
  Gtk::Window::set_default_icon_list(icons);
}

}  // namespace quill::window
