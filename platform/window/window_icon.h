#pragma once

#include <gtkmm/window.h>

namespace quill::window {

// Gives every window of the program the icon theme's icon `name`, from 16 to 256 px, once `shown`
// has drawn its first frame: the desktop shows the icon in its task list, not in the window, and
// reading seven sizes of it takes milliseconds that first frame would wait. Installed, that is the
// hicolor theme's; from the build folder, the same icon among the program's resources, which GTK
// counts as part of the theme under the application's base path.
void setWindowIconsOnceDrawn(Gtk::Window& shown, const char* name);

}  // namespace quill::window
