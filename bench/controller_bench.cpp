// The controller's side of the channel: incoming dispatch, and pointer messages end to end through
// the messenger to a plug-in handler that answers null.
#include <benchmark/benchmark.h>

#include "platform/async/virtual_time.h"
#include "platform/channel/codec.h"
#include "platform/protocol/quill_pane.h"
#include "tests/support/ready_controller.h"
#include "tests/webview/controller_peer.h"

namespace {

using namespace quill;
using channel::Map;
using channel::MethodCall;
using channel::Value;
using webview::WebViewController;
using Peer = webview::WebViewControllerPeer;

// A controller that is ready, with both surface callbacks set.
struct ReadyController : testing::ReadyController {
  std::int64_t cursor = 0;
  ReadyController() {
    controller->onToolTip = [](const std::string&) {};
    controller->onCursorChanged = [this](std::int64_t type) { cursor += type; };
  }
};

void dispatchCursorChanged(benchmark::State& state) {
  ReadyController ready;
  const MethodCall call{protocol::event::kCursorChanged, Map{{"type", 2}}};
  for (auto _ : state) {
    auto reply = Peer::handle(*ready.controller, call);
    benchmark::DoNotOptimize(reply);
  }
  state.SetLabel("target < 1 us");
}
BENCHMARK(dispatchCursorChanged);

// The same call as the channel delivers it: decoded from bytes, dispatched, its null reply encoded.
void dispatchCursorChangedFromBytes(benchmark::State& state) {
  ReadyController ready;
  const channel::Bytes bytes =
      channel::encodeMethodCall({protocol::event::kCursorChanged, Map{{"type", 2}}});
  for (auto _ : state) {
    auto reply = Peer::handle(*ready.controller, channel::decodeMethodCall(bytes));
    channel::Bytes encoded = channel::encodeSuccessReply(reply.get());
    benchmark::DoNotOptimize(encoded);
  }
}
BENCHMARK(dispatchCursorChangedFromBytes);

// Pointer messages as the surface sends them, each through the messenger to the plug-in's handler
// and its null reply back to the controller's future; the loop runs after every `batch` messages.
void pointerMessagesEndToEnd(benchmark::State& state) {
  ReadyController ready;
  const auto batch = state.range(0);
  double x = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) Peer::cursorMove(*ready.controller, {x += 0.5, 200});
    async::runLoopUntilIdle();
  }
  state.SetItemsProcessed(state.iterations() * batch);
  // The target is for a steady stream; a loop run per message mostly measures GLib's own turn.
  state.SetLabel(batch > 1 ? "target > 1M items/s" : "one loop run per message, for comparison");
}
BENCHMARK(pointerMessagesEndToEnd)->Arg(1)->Arg(100);

}  // namespace
