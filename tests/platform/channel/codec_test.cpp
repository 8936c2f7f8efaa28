/*
 * Pins the binary encoding of values, method calls and replies. Fixed byte vectors are compared in
 * both directions, so an encoder and decoder that were wrong in the same way would still be
 * caught. Round trips cover what is awkward to spell out as bytes, such as long strings and
 * non-ASCII text, and error replies are checked through the exception that decoding them throws.
 */
#include "platform/channel/codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/channel/hex.h"

namespace quill::channel {
namespace {

struct Vector {
  const char* name;
  Value value;
  const char* bytes;
};

TEST(Codec, ValueVectors) {
  // Integers that fit in 32 bits take tag 03 and four bytes, lowest first; 2147483648 is one too
  // large and takes tag 04 and eight. Doubles start at a multiple of 8 from the start of the
  // message: in the list, 0c 01 06 fill bytes 0 to 2, five zeros follow, and 1.5 begins at 8.
  const Vector vectors[] = {
      {"null", Value(), "00"},
      {"true", true, "01"},
      {"false", false, "02"},
      {"hello", "hello", "07 05 68 65 6c 6c 6f"},
      {"zero", 0, "03 00 00 00 00"},
      {"int32 min", std::int64_t{std::numeric_limits<std::int32_t>::min()}, "03 00 00 00 80"},
      {"int32 max + 1", std::int64_t{2147483648}, "04 00 00 00 80 00 00 00 00"},
      {"int64 min", std::numeric_limits<std::int64_t>::min(), "04 00 00 00 00 00 00 00 80"},
      {"pi", 3.141592653589793, "06 00 00 00 00 00 00 00 18 2d 44 54 fb 21 09 40"},
      {"list aligns doubles from the message start", List{1.5},
       "0c 01 06 00 00 00 00 00 00 00 00 00 00 00 f8 3f"},
      {"map", Map{{"type", 2}}, "0d 01 07 04 74 79 70 65 03 02 00 00 00"},
      {"empty list", List{}, "0c 00"},
  };
  for (const auto& v : vectors) {
    SCOPED_TRACE(v.name);
    EXPECT_EQ(encodeValue(v.value), fromHex(v.bytes));
    EXPECT_EQ(decodeValue(fromHex(v.bytes)), v.value);
  }
}

TEST(Codec, SizesUseOneThreeOrFiveBytes) {
  for (std::size_t n : {253u, 254u, 0xFFFFu, 0x10000u}) {
    SCOPED_TRACE(n);
    const Value s = std::string(n, 'x');
    const Bytes b = encodeValue(s);
    // The header counts the tag as well as the size. For n = 253 that is 1 + 1 bytes, for 254 it
    // is 1 + 3, and for 0x10000 it is 1 + 5, so 254 characters encode to 258 bytes.
    const std::size_t header = n < 254 ? 2 : n <= 0xFFFF ? 4 : 6;
    EXPECT_EQ(b.size(), header + n);
    EXPECT_EQ(decodeValue(b), s);
  }
}

TEST(Codec, TypedListsDecodeToLists) {
  struct Case {
    const char* name;
    const char* bytes;
    Value value;
  };
  // These go one way only, since a List is encoded with the general list tag 0c. Elements under
  // tag 08 are unsigned, so ff is 255, while four ff bytes under tag 09 are -1.
  const Case cases[] = {
      {"bytes", "08 02 01 ff", List{1, 255}},
      {"int32s, padded to 4", "09 02 00 00 01 00 00 00 ff ff ff ff", List{1, -1}},
      {"int64s, padded to 8", "0a 01 00 00 00 00 00 00 05 00 00 00 00 00 00 00", List{5}},
      {"float64s", "0b 01 00 00 00 00 00 00 00 00 00 00 00 00 f8 3f", List{1.5}},
      {"float32s", "0e 01 00 00 00 00 c0 3f", List{1.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeValue(fromHex(c.bytes)), c.value);
  }
}

TEST(Codec, EmptyMessageIsNull) { EXPECT_TRUE(decodeValue({}).isNull()); }

TEST(Codec, MethodCallsAndReplies) {
  // A call is two values back to back, the method name and then the arguments, with no envelope
  // byte before them.
  EXPECT_EQ(encodeMethodCall({"hello", {}}), fromHex("07 05 68 65 6c 6c 6f 00"));
  EXPECT_EQ(decodeMethodCall(fromHex("07 05 68 65 6c 6c 6f 00")), (MethodCall{"hello", {}}));
  const MethodCall move{"cursorMove", List{11, -11}};
  EXPECT_EQ(decodeMethodCall(encodeMethodCall(move)), move);

  EXPECT_EQ(encodeSuccessReply({}), fromHex("00 00"));
  EXPECT_TRUE(decodeReply(fromHex("00 00")).isNull());
  // After the envelope byte 01 come code, message and details; an absent message is written as
  // null, 00.
  EXPECT_EQ(encodeErrorReply(PlatformException("error", std::nullopt)),
            fromHex("01 07 05 65 72 72 6f 72 00 00"));
  try {
    decodeReply(fromHex("01 07 05 65 72 72 6f 72 00 00"));
    FAIL() << "an error reply decodes as an exception";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "error");
    EXPECT_FALSE(e.message());
    EXPECT_TRUE(e.details().isNull());
  }
}

TEST(Codec, ErrorReplyKeepsMessageDetailsAndAcceptsAStackTrace) {
  Bytes b = encodeErrorReply(PlatformException("E", "went wrong", Map{{"n", 1}}));
  const Bytes trace = encodeValue("at somewhere");
  // The trace is a fourth value after the details. It has to be accepted, not refused as trailing
  // bytes, and must not disturb the other three.
  b.insert(b.end(), trace.begin(), trace.end());
  try {
    decodeReply(b);
    FAIL();
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "E");
    EXPECT_EQ(e.message(), "went wrong");
    EXPECT_EQ(e.details(), (Value(Map{{"n", 1}})));
  }
}

TEST(Codec, NonAsciiTextRoundTrips) {
  const Value v = "é€ß 日本";
  EXPECT_EQ(decodeValue(encodeValue(v)), v);
}

}  // namespace
}  // namespace quill::channel
