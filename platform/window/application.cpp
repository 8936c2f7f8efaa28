#include "platform/window/application.h"

#include <glibmm/miscutils.h>
#include <gtkmm/window.h>

#include "platform/log/log.h"
#include "platform/window/app_icon.h"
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

  Gtk::Window::set_default_icon_list(
      {drawAppIcon(16), drawAppIcon(32), drawAppIcon(48), drawAppIcon(64), drawAppIcon(128)});
  app->signal_activate().connect([] { WindowControl::instance().bringToFront(); });
  // Released when the window is closed: the window is set up only once the loop runs.
  app->hold();
  return app;
}

}  // namespace quill::window
