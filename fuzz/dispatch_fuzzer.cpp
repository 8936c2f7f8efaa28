// Feeds arbitrary bytes to the controller as incoming calls on its real channel, with a listener,
// a script channel and (as the input's size says) the surface's callbacks set. Every call must be
// answered, with null or an error reply, and nothing may crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/async/virtual_time.h"
#include "platform/channel/codec.h"
#include "platform/protocol/quill_pane.h"
#include "tests/support/ready_controller.h"
#include "webview/src/webview_controller.h"

namespace {

using namespace quill;
using channel::Bytes;
using channel::Value;

// A ready controller with a script channel; what it prints goes nowhere.
struct ReadyController : testing::ReadyController {
  ReadyController() {
    // Messages on unregistered script channels print a line each; nobody reads them here.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    controller->setJavaScriptChannels({std::make_shared<webview::JavascriptChannel>(
        "Print", [](const webview::JavascriptMessage&) {})});
    async::runLoopUntilIdle();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ReadyController* ready = new ReadyController;  // lives for the whole run
  auto& controller = *ready->controller;
  if (size & 1)
    controller.onToolTip = [](const std::string&) {};
  else
    controller.onToolTip = nullptr;
  if (size & 2)
    controller.onCursorChanged = [](std::int64_t) {};
  else
    controller.onCursorChanged = nullptr;

  std::optional<std::optional<Bytes>> reply;
  ready->messenger.send(channel::Side::Plugin, protocol::kChannel, Bytes(data, data + size),
                        [&reply](std::optional<Bytes> bytes) { reply = std::move(bytes); });
  async::runLoopUntilIdle();
  if (!reply || !*reply) std::abort();  // unanswered, or the controller's handler went away
  try {
    if (!channel::decodeReply(**reply).isNull()) std::abort();
  } catch (const channel::PlatformException&) {
    // An error reply is the answer to a malformed call.
  }
  return 0;
}
