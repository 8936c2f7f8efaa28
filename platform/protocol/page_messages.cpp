/*
 * Turns the JSON text of a page script's post into a checked struct, and such structs back into
 * channel values. `parse` checks the text against the limits, parses it and converts the result to
 * a channel value; a format's `fromValue` then picks its fields out of that value through an
 * ArgumentReader. Failures in `parse` are thrown as bad-arguments errors, and no state is kept
 * between calls.
 */
#include "platform/protocol/page_messages.h"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/channel/json.h"
#include "platform/protocol/error_code.h"

namespace quill::protocol::page {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

// Never returns, which is why `parse` can end in its catch block without a value.
[[noreturn]] void fail(std::string_view handler, const std::string& what) {
  throw failure(ErrorCode::BadArguments, "\"" + std::string(handler) + "\": " + what);
}

// How deep arrays and objects nest in a JSON text, strings skipped; counted before parsing, since
// building and freeing a value is recursive.
int nesting(std::string_view text) {
  // For [{"a":"[["}] the depth goes 1, 2, 1, 0 and the result is 2, as the brackets in the string
  // do not count. An unmatched closer takes the depth below zero, but the parser rejects such a
  // text anyway.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is passed over, so an escaped quote does not end the
      // string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

constexpr std::array<std::string_view, 5> kLevels{"log", "info", "warn", "error", "debug"};

ConsoleEntry entryOf(const ArgumentReader& in) {
  const auto count = in.list().size();
  if (count != 3 && count != 4)
    in.fail("expected [text, level, callerFrame] or [text, level, source, line]");
  // The variant starts as an empty Logged and is set below, once the level is known to be valid.
  ConsoleEntry entry{in.stringAt(0), in.stringAt(1), {}};
  if (std::find(kLevels.begin(), kLevels.end(), entry.level) == kLevels.end())
    in.fail("item 1 is not a console level");
  if (count == 3)
    entry.from = ConsoleEntry::Logged{in.stringAt(2)};
  else
    entry.from = ConsoleEntry::Thrown{in.stringAt(2), in.integerAt(3)};
  return entry;
}

Value valueOf(const ConsoleEntry& entry) {
  if (const auto* logged = std::get_if<ConsoleEntry::Logged>(&entry.from))
    return List{entry.text, entry.level, logged->callerFrame};
  const auto& thrown = std::get<ConsoleEntry::Thrown>(entry.from);
  return List{entry.text, entry.level, thrown.source, thrown.line};
}

}  // namespace

Value parse(std::string_view handler, std::string_view text) {
  // Both limits are inclusive: 8388608 bytes and 8 levels pass. The size comes first, so the scan
  // for nesting never walks an oversized text.
  if (text.size() > kMaxMessageBytes)
    fail(handler, "the message has " + std::to_string(text.size()) + " bytes, more than the " +
                      std::to_string(kMaxMessageBytes) + " a page message may have");
  if (nesting(text) > kMaxNesting)
    fail(handler, "the message nests deeper than " + std::to_string(kMaxNesting) + " levels");
  // With exceptions off, a syntax error gives a discarded value, which must be caught before the
  // conversion.
  const auto json = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded()) fail(handler, "the message is not JSON text");
  try {
    // JSON that parses may still have no channel value; that exception is rethrown as
    // bad-arguments under the handler's name.
    return channel::fromJson(json);
  } catch (const std::exception& e) {
    fail(handler, std::string("the message has no channel value: ") + e.what());
  }
}

Value ConsoleBatch::toValue() const {
  List entries;
  entries.reserve(messages.size());
  for (const auto& m : messages) entries.push_back(valueOf(m));
  return Map{{"page", page}, {"messages", std::move(entries)}};
}

ConsoleBatch ConsoleBatch::fromValue(const ArgumentReader& in) {
  ConsoleBatch batch;
  batch.page = in.stringEntry("page");
  const auto* messages = channel::find(in.map(), "messages");
  if (!messages) in.fail("the entry \"messages\" is missing");
  // A reader for the part names it in its errors, so a bad item is reported by its zero-based
  // place, such as "message 0". An empty list gives an empty batch.
  const auto list = in.part("the entry \"messages\"", *messages);
  const auto& items = list.list();
  batch.messages.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    batch.messages.push_back(entryOf(list.part("message " + std::to_string(i), items[i])));
  return batch;
}

Value ChannelPost::toValue() const {
  return Map{{"channel", channel}, {"message", message}, {"frameId", frameId}, {"origin", origin}};
}

ChannelPost ChannelPost::fromValue(const ArgumentReader& in) {
  ChannelPost post;
  post.channel = in.stringEntry("channel");
  post.message = in.stringEntry("message");
  post.frameId = in.stringEntry("frameId");
  post.origin = in.stringEntry("origin");
  return post;
}

Value HoveredTitle::toValue() const { return title; }

HoveredTitle HoveredTitle::fromValue(const ArgumentReader& in) { return {in.string()}; }

Value HistoryMove::toValue() const { return forward; }

HistoryMove HistoryMove::fromValue(const ArgumentReader& in) { return {in.boolean()}; }

Value ZoomStep::toValue() const { return in; }

// `in` is the struct's field here, so the reader has another name.
ZoomStep ZoomStep::fromValue(const ArgumentReader& reader) { return {reader.boolean()}; }

}  // namespace quill::protocol::page
