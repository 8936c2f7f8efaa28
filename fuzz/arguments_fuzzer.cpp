// Feeds arbitrary values to the reader of every argument and reply of the message table, as the
// plug-in and the controller read each command's and event's argument: each must read or fail with
// "bad-arguments", and what reads must read back the same from what it writes (bytes are compared,
// since NaN is not equal to itself). The first byte picks the message, the rest is the value's
// encoding.
#include <array>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/channel/codec.h"
#include "platform/channel/errors.h"
#include "platform/protocol/argument_reader.h"
#include "platform/protocol/message_table.h"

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
    if (e.code() != protocol::codeName(protocol::ErrorCode::BadArguments)) std::abort();
  }
}

// Every argument and reply type of the table that is read from the channel, each once, in the
// order the table first names it: the committed corpus picks readers by this order.
template <class T>
concept Readable = requires(const protocol::ArgumentReader& in) {
  { T::fromValue(in) } -> std::same_as<T>;
};

template <class... Ts>
struct Types {};

template <class Kept, class... Rest>
struct Distinct {
  using type = Kept;
};

template <class... Kept, class T, class... Rest>
struct Distinct<Types<Kept...>, T, Rest...> {
  using type = typename std::conditional_t<!Readable<T> || (std::is_same_v<T, Kept> || ...),
                                           Distinct<Types<Kept...>, Rest...>,
                                           Distinct<Types<Kept..., T>, Rest...>>::type;
};

template <class Messages>
struct ReadTypes;

template <class... Messages>
struct ReadTypes<std::tuple<Messages...>> {
  using Flat = decltype(std::tuple_cat(
      std::declval<std::tuple<typename Messages::Argument, typename Messages::Reply>>()...));
  template <class Tuple>
  struct Of;
  template <class... Ts>
  struct Of<std::tuple<Ts...>> {
    using type = typename Distinct<Types<>, Ts...>::type;
  };
  using type = typename Of<Flat>::type;
};

using Reader = void (*)(const channel::Value&);

template <class... Ts>
constexpr std::array<Reader, sizeof...(Ts)> readersOf(Types<Ts...>) {
  return {readBack<Ts>...};
}

constexpr auto kReaders = readersOf(typename ReadTypes<protocol::AllMessages>::type{});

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
