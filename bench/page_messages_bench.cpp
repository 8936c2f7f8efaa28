// Reading what the page scripts post, from the JSON text to the struct: a full console batch (the
// hook sends at most 1000 messages in one) must cost far less than logging them took the page.
// Target: a full batch in under 5 ms, well inside one frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/channel/json.h"
#include "platform/protocol/page_messages.h"

namespace {

using namespace quill::protocol::page;

std::string consoleBatch(int count) {
  ConsoleBatch batch{"https://app.quill.example/fr/application/login", {}};
  for (int i = 0; i < count; ++i)
    batch.messages.push_back({"n " + std::to_string(i), "log",
                              ConsoleEntry::Logged{"@https://app.quill.example/static/app.js:" +
                                                   std::to_string(i) + ":17"}});
  return quill::channel::toJson(batch.toValue()).dump();
}

void readConsoleBatch(benchmark::State& state) {
  const auto text = consoleBatch(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(read<ConsoleBatch>("quillConsole", text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readConsoleBatch)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);

void readChannelPost(benchmark::State& state) {
  const auto text =
      quill::channel::toJson(
          ChannelPost{"Print", "hello", "0123456789abcdef", "https://app.quill.example"}.toValue())
          .dump();
  for (auto _ : state) benchmark::DoNotOptimize(read<ChannelPost>("quillScriptChannels", text));
}
BENCHMARK(readChannelPost)->Unit(benchmark::kMicrosecond);

}  // namespace
