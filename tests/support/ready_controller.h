#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/async/loop.h"
#include "platform/channel/messenger.h"
#include "platform/channel/method_channel.h"
#include "platform/protocol/quill_pane.h"
#include "webview/src/webview_controller.h"

namespace quill::testing {

// A web-view controller that is ready, for benchmarks and fuzzing: on a messenger of its own, with
// a plug-in stand-in that answers "init" with texture 1 and every other call with null (counting
// them), and a listener that ignores the page's events. The surface's callbacks are left unset.
struct ReadyController {
  channel::Messenger messenger;
  channel::MethodChannel plugin{protocol::kChannel, channel::Side::Plugin, messenger};
  std::shared_ptr<webview::WebViewController> controller =
      std::make_shared<webview::WebViewController>(messenger);
  long received = 0;

  ReadyController() {
    plugin.setMethodCallHandler([this](const channel::MethodCall& call) {
      if (call.method == protocol::method::kInit)
        return async::Future<channel::Value>::value(channel::Value(1));
      ++received;
      return async::Future<channel::Value>::value({});
    });
    controller->initialize();
    async::runLoopUntilIdle();
    if (!controller->value()) throw std::runtime_error("the controller did not become ready");
    controller->listener = std::make_shared<webview::WebviewEventsListener>(
        webview::WebviewEventsListener{[](const std::string&) {}, [](const std::string&) {}});
  }
  ~ReadyController() { async::runLoopUntilIdle(); }
};

}  // namespace quill::testing
