// The formats the plug-in's page scripts post: each reads back what it writes, as JSON text, and a
// text of another shape, too large or too deeply nested fails with "bad-arguments" and says why.
#include "platform/protocol/page_messages.h"

#include <gtest/gtest.h>

#include "platform/channel/errors.h"
#include "platform/channel/json.h"

namespace quill::protocol::page {
namespace {

using channel::Value;

// Gives the JSON text a page script would post for this message, so the tests can feed a format's
// own output back to read().
template <class Format>
std::string textOf(const Format& message) {
  return channel::toJson(message.toValue()).dump();
}

TEST(PageMessages, EachFormatReadsBackWhatItWrites) {
  using Entry = ConsoleEntry;
  // One entry of each kind. A logged entry becomes three items, ending in the caller's frame; a
  // thrown one becomes four, ending in source and line. The number of items is what tells them
  // apart in the text.
  const ConsoleBatch batch{"https://a.example/p",
                           {Entry{"careful 42", "warn", Entry::Logged{"@https://a.example/p:5:9"}},
                            Entry{"late", "error", Entry::Thrown{"https://a.example/s.js", 12}}}};
  const auto text = textOf(batch);
  EXPECT_EQ(text, R"({"page":"https://a.example/p","messages":[["careful 42","warn",)"
                  R"("@https://a.example/p:5:9"],["late","error","https://a.example/s.js",12]]})");
  const auto back = read<ConsoleBatch>("quillConsole", text);
  EXPECT_EQ(back.page, batch.page);
  EXPECT_EQ(back.messages, batch.messages);

  // The quotes and the newline have to be escaped in the JSON text and restored on reading.
  const ChannelPost post{"Print", "hi \"there\"\n", "0a1b", "https://a.example"};
  const auto again = read<ChannelPost>("quillScriptChannels", textOf(post));
  EXPECT_EQ(again.toValue(), post.toValue());

  EXPECT_EQ(read<HoveredTitle>("quillTitle", R"("a \u00e9 title")").title, "a \u00e9 title");
  EXPECT_EQ(read<HoveredTitle>("quillTitle", textOf(HoveredTitle{""})).title, "");

  EXPECT_TRUE(read<ZoomStep>("quillZoomStep", textOf(ZoomStep{true})).in);
  EXPECT_FALSE(read<ZoomStep>("quillZoomStep", "false").in);
  // The step is a bare JSON bool, and a number isn't taken as one.
  EXPECT_THROW(read<ZoomStep>("quillZoomStep", "1"), channel::PlatformException);
}

struct BadText {
  // Becomes part of the test's name, so it must be unique within the suite and made of letters,
  // digits or underscores.
  const char* name;
  std::string text;
  // The expected message without its leading "quillConsole": part, which the test adds.
  std::string error;
};

class BadConsoleBatch : public testing::TestWithParam<BadText> {};

TEST_P(BadConsoleBatch, FailsSayingWhy) {
  try {
    read<ConsoleBatch>("quillConsole", GetParam().text);
    ADD_FAILURE() << "read";
  } catch (const channel::PlatformException& e) {
    EXPECT_EQ(e.code(), "bad-arguments");
    // The whole message is compared, so rewording an error means changing the table too.
    EXPECT_EQ(e.message(), "\"quillConsole\": " + GetParam().error);
  }
}

// Deeper than any format, though every bracket but the outermost pair is inside a string.
const std::string kDeepButQuoted = "{\"page\":\"[[[[[[[[[[\",\"messages\":[]}";

// Errors name the place from the outside in, with messages and items counted from 0: in
// EntryTextNotAString the second entry is message 1 and its text is item 0. An integer beyond 64
// bits has no such path, as the text fails to become a channel value before any entry is read.
// Nine brackets are one over the limit of 8. FarTooDeep never closes its brackets yet is reported
// as too deep, not as bad JSON. TooLarge adds two quotes to the limit: 8388608 + 2 = 8388610.
INSTANTIATE_TEST_SUITE_P(
    PageMessages, BadConsoleBatch,
    testing::Values(
        BadText{"NotJson", "not json", "the message is not JSON text"},
        BadText{"Empty", "", "the message is not JSON text"},
        BadText{"TrailingText", R"({"page":"p","messages":[]} x)", "the message is not JSON text"},
        BadText{"NotAnObject", "[1]", "the argument must be a map, not list"},
        BadText{"PageMissing", R"({"messages":[]})", "the entry \"page\" is missing"},
        BadText{"PageNotAString", R"({"page":1,"messages":[]})",
                "the entry \"page\" must be a string, not int"},
        BadText{"MessagesNotAList", R"({"page":"p","messages":{}})",
                "the entry \"messages\": the argument must be a list, not map"},
        BadText{"EntryTooShort", R"({"page":"p","messages":[["a","log"]]})",
                "the entry \"messages\": message 0: expected [text, level, callerFrame] or [text, "
                "level, source, line]"},
        BadText{"EntryTextNotAString", R"({"page":"p","messages":[["a","log","f"],[1,"log","f"]]})",
                "the entry \"messages\": message 1: item 0 must be a string, not int"},
        BadText{"UnknownLevel", R"({"page":"p","messages":[["a","shout","f"]]})",
                "the entry \"messages\": message 0: item 1 is not a console level"},
        BadText{"LineNotAnInteger", R"({"page":"p","messages":[["a","error","s",1.5]]})",
                "the entry \"messages\": message 0: item 3 must be an integer, not double"},
        BadText{"IntegerBeyondInt64",
                R"({"page":"p","messages":[["a","error","s",18446744073709551615]]})",
                "the message has no channel value: integer 18446744073709551615 does not fit in 64 "
                "bits"},
        BadText{"TooDeep", std::string(9, '[') + std::string(9, ']'),
                "the message nests deeper than 8 levels"},
        BadText{"FarTooDeep", std::string(1 << 20, '['), "the message nests deeper than 8 levels"},
        BadText{"TooLarge", "\"" + std::string(kMaxMessageBytes, 'x') + "\"",
                "the message has 8388610 bytes, more than the 8388608 a page message may have"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageMessages, BracketsInsideStringsAreNotNesting) {
  // The real nesting is two levels, the object and its empty list; counting the brackets in the
  // page text would exceed the limit of 8.
  EXPECT_EQ(read<ConsoleBatch>("quillConsole", kDeepButQuoted).page, "[[[[[[[[[[");
  // The string opens with an escaped quote. A scan that took it for the closing one would count
  // the brackets after it as nesting.
  EXPECT_EQ(read<HoveredTitle>("quillTitle", R"("\"[[[[[[[[[[")").title, "\"[[[[[[[[[[");
}

TEST(PageMessages, AChannelPostNeedsEveryEntryAsAString) {
  // Each text has a single fault: an entry of the wrong type, an entry left out, and a string
  // where the map should be.
  for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
           {R"({"channel":5,"message":"m","frameId":"f","origin":"o"})",
            "the entry \"channel\" must be a string, not int"},
           {R"({"channel":"c","message":"m","frameId":"f"})", "the entry \"origin\" is missing"},
           {R"("c")", "the argument must be a map, not string"}}) {
    try {
      read<ChannelPost>("quillScriptChannels", text);
      // Shows the text because the loop sets no trace to tell which case failed.
      ADD_FAILURE() << text;
    } catch (const channel::PlatformException& e) {
      EXPECT_EQ(e.message(), "\"quillScriptChannels\": " + error) << text;
    }
  }
}

}  // namespace
}  // namespace quill::protocol::page
