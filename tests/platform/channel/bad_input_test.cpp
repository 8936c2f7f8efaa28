/*
 * Feeds malformed bytes to the three decoders and expects a DecodeError, never a value or a crash.
 * A table pins the message text and offset for chosen faults, a second test cuts good messages
 * short at each length, and the last one nests lists very deeply. All of them go through hex text
 * or raw bytes, so the faults don't depend on what the encoder can produce, except for the
 * messages that are encoded first and then cut.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/channel/codec.h"
#include "platform/channel/hex.h"

namespace quill::channel {
namespace {

enum class Decoder { Value, Call, Reply };

// The decoded results are dropped because the callers only look at what is thrown.
void decode(Decoder d, const Bytes& b) {
  switch (d) {
    case Decoder::Value:
      decodeValue(b);
      break;
    case Decoder::Call:
      decodeMethodCall(b);
      break;
    case Decoder::Reply:
      decodeReply(b);
      break;
  }
}

struct BadCase {
  const char* name;
  Decoder decoder;
  const char* bytes;
  const char* says;    // part of the message
  std::size_t offset;  // where it points
};

TEST(BadInput, EachGivesADecodingErrorWithItsOffset) {
  // Offsets count from 0 at the first byte of the message. In 0c 02 00 0f the list tag, the count
  // and a null fill bytes 0 to 2, so the unknown tag is at 3. A size that doesn't fit is reported
  // where the size starts, at 1, not where the data runs out.
  const BadCase cases[] = {
      {"unknown tag", Decoder::Value, "05", "unknown value tag 5", 0},
      {"unknown tag inside a list", Decoder::Value, "0c 02 00 0f", "unknown value tag 15", 3},
      {"string size past the end", Decoder::Value, "07 05 68 65", "past the end", 1},
      {"claimed size of 4 GiB", Decoder::Value, "07 ff ff ff ff ff 68", "size 4294967295", 1},
      {"list of 4 GiB", Decoder::Value, "0c ff ff ff ff ff", "past the end", 1},
      {"int32s past the end", Decoder::Value, "09 fe ff 00", "past the end", 1},
      {"invalid UTF-8", Decoder::Value, "07 03 61 ff 62", "invalid UTF-8", 3},
      {"overlong UTF-8", Decoder::Value, "07 02 c0 80", "invalid UTF-8", 2},
      {"UTF-8 surrogate", Decoder::Value, "07 03 ed a0 80", "invalid UTF-8", 2},
      {"map key not a string", Decoder::Value, "0d 01 03 01 00 00 00 00", "map key is not a string",
       2},
      {"trailing bytes after a value", Decoder::Value, "00 00", "trailing bytes", 1},
      {"trailing bytes after a call", Decoder::Call, "07 01 61 00 00", "trailing bytes", 4},
      {"method name not a string", Decoder::Call, "03 00 00 00 00 00", "method name", 0},
      {"empty call", Decoder::Call, "", "truncated", 0},
      {"unknown envelope byte", Decoder::Reply, "02 00", "unknown reply envelope 2", 0},
      {"empty reply", Decoder::Reply, "", "truncated", 0},
      {"trailing bytes after a reply", Decoder::Reply, "00 00 00", "trailing bytes", 2},
      {"error code not a string", Decoder::Reply, "01 00 00 00", "error code", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      decode(c.decoder, fromHex(c.bytes));
      // A nonfatal failure, so the remaining cases still run.
      ADD_FAILURE() << "decoded without an error";
    } catch (const DecodeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_EQ(e.offset(), c.offset) << e.what();
    }
  }
}

TEST(BadInput, TruncatedAtAnyByte) {
  // The mix puts cuts in awkward places: inside multibyte characters, inside a 64-bit integer, in
  // the padding before a double and between the levels of nested containers.
  const Value rich = List{"é€", 1, std::int64_t{1} << 40, 2.5, Map{{"k", List{true, Value()}}}};
  const struct {
    Decoder decoder;
    Bytes whole;
  } messages[] = {
      {Decoder::Value, encodeValue(rich)},
      {Decoder::Call, encodeMethodCall({"javascriptChannelMessage", rich})},
      {Decoder::Reply, encodeSuccessReply(rich)},
      {Decoder::Reply, encodeErrorReply(PlatformException("code", "message", rich))},
      {Decoder::Value, fromHex("0b 01 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f")},
  };
  for (const auto& m : messages) {
    // Cut off everything from byte 1 on (an empty value is null, so it starts at 1 there).
    for (std::size_t len = m.decoder == Decoder::Value ? 1 : 0; len < m.whole.size(); ++len) {
      SCOPED_TRACE(len);
      // A copy of just the prefix, so the sanitizer catches any read past it.
      const Bytes prefix(m.whole.begin(), m.whole.begin() + static_cast<std::ptrdiff_t>(len));
      EXPECT_THROW(decode(m.decoder, prefix), DecodeError);
    }
    // A complete error reply is decoded by throwing PlatformException, so that counts as success
    // here; a DecodeError would still fail the test.
    EXPECT_NO_THROW(try { decode(m.decoder, m.whole); } catch (const PlatformException&){});
  }
}

TEST(BadInput, DeepNestingIsRefusedNotOverflowed) {
  // Setting each odd byte to 1 gives 0c 01 0c 01 and so on: 50000 lists, each claiming one element
  // that is the next list. A decoder recursing without a limit could exhaust the stack before it
  // reached the end of the input.
  Bytes b(100000, 0x0c);
  for (std::size_t i = 1; i < b.size(); i += 2) b[i] = 1;
  EXPECT_THROW(decodeValue(b), DecodeError);
}

}  // namespace
}  // namespace quill::channel
