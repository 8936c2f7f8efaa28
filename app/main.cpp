// The program's entry and the set-up of its one window; the screen itself is MyApp.
#include <memory>

#include "app/my_app.h"
#include "app/program_window.h"
#include "platform/async/future.h"
#include "platform/channel/messenger.h"
#include "platform/registrar/plugin_registrar.h"
#include "platform/texture/texture_registry.h"
#include "platform/window/application.h"
#include "platform/window/window_control.h"
#include "plugin/webview_plugin.h"

namespace {

using quill::async::Future;
using quill::window::WindowControl;

constexpr quill::window::ApplicationInfo kApplication{
    .id = "org.quill.Quill",
    .name = "Quill",
    .version = QUILL_VERSION,
    .summary = "The Quill service's page in a small window of its own.",
};

// The ready callback: the facility calls it once every option has been applied.
Future<void> onReadyToShow() {
  auto& control = WindowControl::instance();
  co_await control.show();
  co_await control.focus();
}

Future<void> init() {
  auto& control = WindowControl::instance();
  co_await control.ensureInitialized();
  control.waitUntilReadyToShow(quill::app::programWindowOptions(), onReadyToShow);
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

    quill::PluginRegistrar registrar{quill::channel::Messenger::instance(),
                                     quill::texture::TextureRegistry::instance(),
                                     WindowControl::instance().window()};
    quill::plugin::registerWebViewPlugin(registrar);

    static const quill::app::MyApp app;
    runApp(app);
  });
}
