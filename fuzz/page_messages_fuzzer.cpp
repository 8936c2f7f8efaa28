// Feeds arbitrary text to the reader of each format the plug-in's page scripts post, as the page
// may post anything on the handlers it can reach: each must read or fail with "bad-arguments",
// and what reads must read back the same from the JSON text it writes. The first byte picks the
// format, the rest is the text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/channel/codec.h"
#include "platform/channel/errors.h"
#include "platform/channel/json.h"
#include "platform/protocol/error_code.h"
#include "platform/protocol/page_messages.h"

namespace {

using namespace quill;

template <class Format>
void readBack(std::string_view text) {
  try {
    const Format once = protocol::page::read<Format>("fuzz", text);
    const auto written = channel::toJson(once.toValue()).dump();
    const Format again = protocol::page::read<Format>("fuzz", written);
    if (channel::encodeValue(again.toValue()) != channel::encodeValue(once.toValue())) std::abort();
  } catch (const channel::PlatformException& e) {
    if (e.code() != protocol::codeName(protocol::ErrorCode::BadArguments)) std::abort();
  }
}

using Reader = void (*)(std::string_view);
constexpr Reader kReaders[] = {
    readBack<protocol::page::ConsoleBatch>, readBack<protocol::page::ChannelPost>,
    readBack<protocol::page::HoveredTitle>, readBack<protocol::page::ZoomStep>};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  kReaders[data[0] % std::size(kReaders)](
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  return 0;
}
