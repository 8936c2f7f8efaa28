// Encode + decode of each pointer message, as the controller sends it and the plug-in reads it.
#include <benchmark/benchmark.h>

#include "platform/channel/codec.h"
#include "platform/protocol/quill_pane.h"

namespace {

using namespace quill;
using channel::List;

// The timed part is one encoding and one decoding, including the making and freeing of the bytes
// and the decoded call. The target is only a label beside the result: missing it fails nothing.
void encodeDecode(benchmark::State& state, const char* method, List arguments, const char* target) {
  // Built once outside the loop, so that making the argument list is not timed.
  const channel::MethodCall call{method, std::move(arguments)};
  for (auto _ : state) {
    channel::Bytes bytes = channel::encodeMethodCall(call);
    channel::MethodCall decoded = channel::decodeMethodCall(bytes);
    // Keeps the compiler from dropping work whose result is not used.
    benchmark::DoNotOptimize(decoded);
  }
  state.SetLabel(target);
}

BENCHMARK_CAPTURE(encodeDecode, cursorMove, protocol::method::kCursorMove, List{123, 456},
                  "target < 150 ns");
BENCHMARK_CAPTURE(encodeDecode, cursorDragging, protocol::method::kCursorDragging, List{123, 456},
                  "");
BENCHMARK_CAPTURE(encodeDecode, cursorClickDown, protocol::method::kCursorClickDown, List{123, 456},
                  "");
BENCHMARK_CAPTURE(encodeDecode, cursorClickUp, protocol::method::kCursorClickUp, List{123, 456},
                  "");
// Four arguments where the others have two, so its time is not directly comparable.
BENCHMARK_CAPTURE(encodeDecode, setScrollDelta, protocol::method::kSetScrollDelta,
                  List{123, 456, 0, -53}, "");

}  // namespace
