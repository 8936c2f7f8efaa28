#include "platform/window/application.h"

#include <gio/gio.h>
#include <glibmm/miscutils.h>
#include <gtkmm/application.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/log/startup_trace.h"
#include "platform/text/translation.h"
#include "platform/window/window_control.h"
#include "platform/window/window_icon.h"

namespace quill::window {
namespace {

// GApplication prints a command line's error as its bare text and ends with status 1, as for
// any failure; this hook, on a group of no options of its own, names the program and the way to
// its options, and tells run()'s caller that the failure was the command line's.
void onBadCommandLine(GOptionContext*, GOptionGroup*, gpointer usageError, GError** error) {
  *static_cast<bool*>(usageError) = true;
  const std::string program = g_get_prgname();
  // TRANSLATORS: the program's name, then what is wrong with its command line.
  const std::string text =
      Glib::ustring::compose(_("%1: %2 (see %1 --help)"), program, (*error)->message).raw();
  const glib::GCharPtr replaced(std::exchange((*error)->message, g_strdup(text.c_str())));
}

void addOptions(const Glib::RefPtr<Gtk::Application>& app, const ApplicationInfo& info,
                bool& usageError) {
  app->add_main_option_entry(Gio::Application::OPTION_TYPE_BOOL, "version", '\0',
                             _("Show the program's version"));
  // Collects arguments, which the program takes none of, so that they are refused before the
  // display is opened.
  app->add_main_option_entry(Gio::Application::OPTION_TYPE_STRING_VECTOR, G_OPTION_REMAINING);
  g_application_set_option_context_summary(G_APPLICATION(app->gobj()), _(info.summary));
  GOptionGroup* errors = g_option_group_new("command-line-errors", "", "", &usageError, nullptr);
  g_option_group_set_error_hook(errors, onBadCommandLine);
  g_application_add_option_group(G_APPLICATION(app->gobj()), errors);
}

// The toolkit's first theme resource opens GIO's file system, which loads GIO's modules with
// their libraries (the TLS backend with GnuTLS, the proxy resolvers): 3 ms of the window's start.
// Loaded on a thread of their own while the program registers on the session bus, they are
// there when the toolkit asks.
void loadFileSystemMeanwhile() {
  g_thread_unref(g_thread_new(
      "file system",
      [](gpointer) -> gpointer {
        g_vfs_get_default();
        return nullptr;
      },
      nullptr));
}

// Registers on the session bus, which tells a first start from a second one.
void registerInstance(const Glib::RefPtr<Gtk::Application>& app, const ApplicationInfo& info) {
  try {
    app->register_application();
  } catch (const Glib::Error& e) {
    // Without a session bus there is no telling whether the program runs already; start anyway.
    log::message(std::string(info.name) + ": cannot check for a running instance (" + e.what() +
                 "); starting anyway");
    app->set_flags(Gio::APPLICATION_NON_UNIQUE);
    app->register_application();
  }
}

int onLocalOptions(const Glib::RefPtr<Gtk::Application>& app, const ApplicationInfo& info,
                   const Glib::RefPtr<Glib::VariantDict>& options) {
  std::vector<Glib::ustring> arguments;
  if (options->lookup_value(G_OPTION_REMAINING, arguments) && !arguments.empty()) {
    // TRANSLATORS: the program's name, then the first argument it was given.
    // g_printerr: in the locale's own encoding, whatever the language of the texts.
    g_printerr("%s\n",
               Glib::ustring::compose(_("%1: takes no arguments, not \"%2\" (see %1 --help)"),
                                      g_get_prgname(), arguments.front())
                   .c_str());
    return kUsageError;
  }
  if (options->contains("version")) {
    std::cout << info.name << " " << info.version << std::endl;
    return EXIT_SUCCESS;
  }
  loadFileSystemMeanwhile();
  // Pango reads the font configuration on a thread of its own, which the first font map starts:
  // started now, it reads while the program registers and the toolkit starts, and the window's
  // first size request, which would otherwise start it, finds it read.
  pango_cairo_font_map_get_default();
  registerInstance(app, info);
  log::markStartup("registered on the session bus");
  return -1;  // go on: GApplication starts the first instance or signals the running one
}

void onStartup(const Glib::RefPtr<Gtk::Application>& app, const ApplicationInfo& info,
               const std::function<void()>& start) {
  log::markStartup("toolkit ready");
  Glib::set_application_name(info.name);
  // GTK has just set the class from the program's file name; the desktop entry knows it by id.
  gdk_set_program_class(info.id);
  setWindowIconsOnceDrawn(WindowControl::instance().window(), info.id);
  // The window has no title bar and no title; screen readers still name it, by the program's name.
  atk_object_set_name(
      gtk_widget_get_accessible(GTK_WIDGET(WindowControl::instance().window().gobj())), info.name);
  app->signal_activate().connect([] { WindowControl::instance().bringToFront(); });
  // Released when the window is closed: the window is set up only once the loop runs.
  app->hold();
  start();
  log::markStartup("start-up callback done");
}

}  // namespace

int runApplication(const ApplicationInfo& info, int argc, char** argv,
                   const std::function<void()>& start) {
  log::keepStdoutForTheProgram();
  log::markStartup("main");
  Gtk::Main::init_gtkmm_internals();
  // Not Gtk::Application::create: that opens the display at once, before --help could answer.
  auto app = Glib::wrap(gtk_application_new(info.id, G_APPLICATION_DEFAULT_FLAGS));
  bool usageError = false;
  addOptions(app, info, usageError);
  app->signal_handle_local_options().connect(
      [&](const Glib::RefPtr<Glib::VariantDict>& options) {
        return onLocalOptions(app, info, options);
      },
      false);
  app->signal_startup().connect([&] { onStartup(app, info, start); });
  const int status = app->run(argc, argv);
  return usageError ? kUsageError : status;
}

}  // namespace quill::window
