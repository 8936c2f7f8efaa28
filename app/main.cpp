// The program's entry and the set-up of its one window; the screen itself is MyApp.
#include <memory>

#include "app/gl_driver.h"
#include "app/my_app.h"
#include "app/plugin_loading.h"
#include "app/program_window.h"
#include "platform/appearance/colour_scheme.h"
#include "platform/async/future.h"
#include "platform/async/unhandled_error.h"
#include "platform/channel/messenger.h"
#include "platform/protocol/quill_pane.h"
#include "platform/registrar/plugin_module.h"
#include "platform/registrar/plugin_registrar.h"
#include "platform/text/translation.h"
#include "platform/texture/texture_registry.h"
#include "platform/window/application.h"
#include "platform/window/window_control.h"

namespace {

using quill::async::Future;
using quill::window::WindowControl;

constexpr quill::window::ApplicationInfo kApplication{
    .id = "org.quill.Quill",
    .name = "Quill",
    .version = QUILL_VERSION,
    .summary = N_("The Quill service's page in a small window of its own."),
};

quill::PluginModule& webViewPlugin() {
  static quill::PluginModule plugin(
      quill::pluginModulePath("libquill-webview.so"), quill::protocol::kChannel,
      {quill::channel::Messenger::instance(), quill::texture::TextureRegistry::instance(),
       WindowControl::instance().window()});
  return plugin;
}

// The web-view plug-in: the engine's libraries take longer to load than the window takes to show,
// and the window's first frame needs none of them. So the module is opened on a thread of its own
// while the window shows, and registered in an idle after the window's first frame. Calls on the
// plug-in's channel wait for it meanwhile.
quill::app::PluginLoading& pluginLoading() {
  static quill::app::PluginLoading loading(WindowControl::instance().window(),
                                           [] { webViewPlugin().load(); });
  return loading;
}

// Made before the window, so that the portal is asked at once.
quill::appearance::DesktopColourScheme& desktopColourScheme() {
  static quill::appearance::DesktopColourScheme scheme(gtk_settings_get_default());
  return scheme;
}

// The ready callback: the facility calls it once every option has been applied.
Future<void> onReadyToShow() {
  auto& control = WindowControl::instance();
  // The window is realised: the toolkit has opened the modules it needs for the first frame.
  webViewPlugin().startOpening();
  pluginLoading().windowShowing();
  // A dark desktop's window is dark from its first frame: the portal answers within a few
  // milliseconds, which the module's opening overlaps.
  co_await desktopColourScheme().firstAnswer();
  co_await control.show();
  co_await control.focus();
}

// A set-up that failed is still reported as an unhandled error; the page is loaded all the same.
Future<void> loadAnywayIfFailed(Future<void> setUp) {
  try {
    co_await setUp;
  } catch (...) {
    pluginLoading().windowSetUpFailed(quill::async::describeError(std::current_exception()));
    throw;
  }
}

Future<void> setUpWindow() {
  auto& control = WindowControl::instance();
  co_await control.ensureInitialized();
  loadAnywayIfFailed(
      control.waitUntilReadyToShow(quill::app::programWindowOptions(), onReadyToShow));
}

Future<void> init() { return loadAnywayIfFailed(setUpWindow()); }

// Places the root in the window in a later turn of the loop, as the toolkit attaches a root.
void runApp(const quill::app::MyApp& app) {
  quill::async::Loop::event([&app] {
    // The screen lives until the process ends; nothing of it is torn down at exit.
    auto& screen = *app.createState().release();
    WindowControl::instance().setContent(screen);
    screen.show();
  });
}

}  // namespace

// The program takes no arguments; GApplication answers --help and --version before the display
// is opened.
int main(int argc, char** argv) {
  quill::app::keepGlDriverOut();
  quill::text::setUpTranslations(quill::text::localeFolderBesideProgram());
  return quill::window::runApplication(kApplication, argc, argv, [] {
    desktopColourScheme();
    webViewPlugin();  // holds the calls from now on
    pluginLoading();
    init();
    static const quill::app::MyApp app;
    runApp(app);
  });
}
