// Start to "init" answered: the program's own start-up path (toolkit, window facility, the real
// plug-in, the controller's initialize) up to the plug-in's answer to "init". Prints the
// CLOCK_MONOTONIC time of that answer in milliseconds; the driver subtracts its own launch time.
#include <time.h>

#include <cstdio>
#include <cstdlib>

#include "platform/async/future.h"
#include "platform/channel/messenger.h"
#include "platform/registrar/plugin_registrar.h"
#include "platform/texture/texture_registry.h"
#include "platform/window/application.h"
#include "platform/window/window_control.h"
#include "plugin/webview_plugin.h"
#include "webview/src/webview_controller.h"

namespace {

double monotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

quill::async::Future<void> initialise(quill::webview::WebViewController& controller) {
  co_await quill::window::WindowControl::instance().ensureInitialized();
  co_await controller.initialize();
  std::printf("init answered at %.1f\n", monotonicMs());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  return quill::window::runApplication(
      {.id = "org.quill.QuillBench", .name = "Quill bench", .version = "", .summary = ""}, argc,
      argv, [] {
        auto& control = quill::window::WindowControl::instance();
        quill::PluginRegistrar registrar{quill::channel::Messenger::instance(),
                                         quill::texture::TextureRegistry::instance(),
                                         control.window()};
        quill::plugin::registerWebViewPlugin(registrar);
        static quill::webview::WebViewController controller;
        initialise(controller);
      });
}
