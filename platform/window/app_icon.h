#pragma once

#include <gdkmm/pixbuf.h>

namespace quill::window {

// The program's icon, drawn in code: the program reads no files.
Glib::RefPtr<Gdk::Pixbuf> drawAppIcon(int size);

}  // namespace quill::window
