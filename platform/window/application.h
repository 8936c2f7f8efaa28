#pragma once

#include <gtkmm/application.h>

#include <string>

namespace quill::window {

// Makes GTK ready for the program: its application id, program name and window icon. A second
// start of the program finds the first one running: is_remote() is then true, and run() only asks
// the first one to bring its window to the front.
Glib::RefPtr<Gtk::Application> startApplication(const std::string& id, const std::string& name);

}  // namespace quill::window
