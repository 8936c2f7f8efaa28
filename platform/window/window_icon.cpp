#include "platform/window/window_icon.h"

#include <glibmm/main.h>
#include <gtkmm/icontheme.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace quill::window {
namespace {

// Each size is asked for: given only the name, GTK lists the theme's sizes in no set order and
// stops at the first that overflows the window manager's icon property (512 px), which can leave a
// window with two sizes. The PNG is scaled, not the SVG drawn: drawing it would load an SVG
// renderer, several megabytes, for these few pixels.
void setWindowIcons(Gtk::Window& shown, const char* name) {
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
  // The default reaches only windows realised after it.
  shown.set_icon_list(icons);
}

}  // namespace

void setWindowIconsOnceDrawn(Gtk::Window& shown, const char* name) {
  auto drawn = std::make_shared<sigc::connection>();
  *drawn = shown.signal_draw().connect(
      [drawn, &shown, name](const Cairo::RefPtr<Cairo::Context>&) {
        // Low: after the frame has gone to the display and whatever start-up work follows it.
        Glib::signal_idle().connect_once([&shown, name] { setWindowIcons(shown, name); },
                                         Glib::PRIORITY_LOW);
        drawn->disconnect();
        return false;
      },
      true);
}

}  // namespace quill::window
