// The program's entry and the set-up of its one window; the screen itself is MyApp.
#include <gdkmm/display.h>
#include <glibmm/main.h>

#include <memory>

#include "app/my_app.h"
#include "app/program_window.h"
#include "platform/async/future.h"
#include "platform/channel/messenger.h"
#include "platform/protocol/quill_pane.h"
#include "platform/registrar/plugin_module.h"
#include "platform/registrar/plugin_registrar.h"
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
    .summary = "The Quill service's page in a small window of its own.",
};

quill::PluginModule& webViewPlugin() {
  static quill::PluginModule plugin(
      quill::pluginModulePath("libquill-webview.so"), quill::protocol::kChannel,
      {quill::channel::Messenger::instance(), quill::texture::TextureRegistry::instance(),
       WindowControl::instance().window()});
  return plugin;
}

// The ready callback: the facility calls it once every option has been applied.
Future<void> onReadyToShow() {
  auto& control = WindowControl::instance();
  // The window is realised: the toolkit has opened the modules it needs for the first frame.
  webViewPlugin().startOpening();
  co_await control.show();
  co_await control.focus();
}

Future<void> init() {
  auto& control = WindowControl::instance();
  co_await control.ensureInitialized();
  control.waitUntilReadyToShow(quill::app::programWindowOptions(), onReadyToShow);
}

// The web-view plug-in: the engine's libraries take longer to load than the window takes to show,
// and the window's first frame needs none of them. So the module is opened on a thread of its own
// while the window shows, and registered in an idle after the window's first frame. Calls on the
// plug-in's channel wait for it meanwhile.
void loadPluginAfterFirstFrame() {
  webViewPlugin();  // holds the calls from now on
  static sigc::connection drawn;
  drawn = WindowControl::instance().window().signal_draw().connect(
      [](const Cairo::RefPtr<Cairo::Context>&) {
        drawn.disconnect();
        Glib::signal_idle().connect_once([] {
          // The frame goes to the display before the loop is held up by the load.
          Gdk::Display::get_default()->flush();
          webViewPlugin().load();
        });
        return false;
      },
      true);
}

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
  return quill::window::runApplication(kApplication, argc, argv, [] {
    init();
    loadPluginAfterFirstFrame();
    static const quill::app::MyApp app;
    runApp(app);
  });
}
