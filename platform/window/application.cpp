#include "platform/window/application.h"

#include <glibmm/miscutils.h>
#include <gtkmm/window.h>

#include "platform/log/log.h"
#include "platform/window/window_control.h"

namespace quill::window {

Glib::RefPtr<Gtk::Application> startApplication(const std::string& id, const std::string& name) {
  log::keepStdoutForTheProgram();
  Glib::set_prgname(id);
  Glib::set_application_name(name);
  auto app = Gtk::Application::create(id);
  try {
    app->register_application();
  } catch (const Glib::Error& e) {
    // Without a session bus there is no telling whether the program runs already; start anyway.
    log::message(name + ": cannot check for a running instance (" + e.what() +
                 "); starting anyway");
    app = Gtk::Application::create(id, Gio::APPLICATION_NON_UNIQUE);
    app->register_application();
  }
  if (app->is_remote()) return app;

  // GTK has set the class from the program's name; the desktop entry knows the window by its id.
  gdk_set_program_class(id.c_str());
  // The theme's icon once installed; until then GTK finds the same one among the program's
  // resources under the application's base path.
  Gtk::Window::set_default_icon_name(id);
  app->signal_activate().connect([] { WindowControl::instance().bringToFront(); });
  // Released when the window is closed: the window is set up only once the loop runs.
  app->hold();
  return app;
}

}  // namespace quill::window
