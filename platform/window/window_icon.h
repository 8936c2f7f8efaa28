#pragma once

namespace quill::window {

// Gives every window of the program the icon theme's icon `name`, from 16 to 256 px. Installed,
// that is the hicolor theme's; from the build folder, the same icon among the program's resources,
// which GTK counts as part of the theme under the application's base path.
void setDefaultWindowIcon(const char* name);

}  // namespace quill::window
