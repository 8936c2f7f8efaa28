// Feeds arbitrary values to every message's reader, as the plug-in and the controller read each
// command's and event's argument: each must read or fail with "bad-arguments", and what reads must
// read back the same from what it writes (bytes are compared, since NaN is not equal to itself).
// The first byte picks the message, the rest is the value's encoding.
#include <cstdint>
#include <cstdlib>

#include "platform/channel/codec.h"
#include "platform/channel/errors.h"
#include "platform/protocol/argument_reader.h"
#include "platform/protocol/messages.h"

namespace {

using namespace quill;

template <class Message>
void readBack(const channel::Value& value) {
  try {
    const Message once = Message::fromValue(protocol::ArgumentReader("fuzz", value));
    const channel::Bytes written = channel::encodeValue(once.toValue());
    const Message again =
        Message::fromValue(protocol::ArgumentReader("fuzz", channel::decodeValue(written)));
    if (channel::encodeValue(again.toValue()) != written) std::abort();
  } catch (const channel::PlatformException& e) {
    if (e.code() != protocol::kBadArguments) std::abort();
  }
}

using Reader = void (*)(const channel::Value&);
constexpr Reader kReaders[] = {
    readBack<protocol::InitReply>,
    readBack<protocol::SetSize>,
    readBack<protocol::PointerAt>,
    readBack<protocol::Click>,
    readBack<protocol::ScrollDelta>,
    readBack<protocol::ClientFocus>,
    readBack<protocol::Url>,
    readBack<protocol::Script>,
    readBack<protocol::ChannelNames>,
    readBack<protocol::ChannelCallBack>,
    readBack<protocol::SetCookie>,
    readBack<protocol::DeleteCookie>,
    readBack<protocol::Title>,
    readBack<protocol::ChannelMessage>,
    readBack<protocol::Tooltip>,
    readBack<protocol::CursorChanged>,
    readBack<protocol::ConsoleMessage>,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  channel::Value value;
  try {
    value = channel::decodeValue(std::span<const std::uint8_t>(data + 1, size - 1));
  } catch (const channel::DecodeError&) {
    return 0;  // the decoder's own target covers bad bytes
  }
  kReaders[data[0] % std::size(kReaders)](value);
  return 0;
}
