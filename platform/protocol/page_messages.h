#pragma once

// What the plug-in's own page scripts post to it, through the engine's script message handlers:
// each post is one JSON text (a string), read here into its struct. The page can reach some of the
// handlers itself, so a post is bounded in size and nesting before it is parsed, and one of any
// other shape fails with "bad-arguments", naming the handler: the plug-in logs it and drops it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/channel/value.h"
#include "platform/protocol/argument_reader.h"

namespace quill::protocol::page {

inline constexpr std::size_t kMaxMessageBytes = 8u << 20;
inline constexpr int kMaxNesting = 8;  // the deepest format, a console batch, nests 3 deep

// The JSON text `text` as a channel value.
channel::Value parse(std::string_view handler, std::string_view text);

template <class Format>
Format read(std::string_view handler, std::string_view text) {
  const auto value = parse(handler, text);
  return Format::fromValue(ArgumentReader(handler, value));
}

// One message of a console batch: [text, level, callerFrame] for what a page script logged, with
// the first frame of its caller's stack as the engine writes it; [text, level, source, line] for an
// uncaught error or rejection.
struct ConsoleEntry {
  struct Logged {
    std::string callerFrame;
    bool operator==(const Logged&) const = default;
  };
  struct Thrown {
    std::string source;
    std::int64_t line = 0;
    bool operator==(const Thrown&) const = default;
  };
  std::string text;
  std::string level;  // "log", "info", "warn", "error" or "debug"
  std::variant<Logged, Thrown> from;
  bool operator==(const ConsoleEntry&) const = default;
};

// The console hook's post: {"page": address, "messages": [entry, ...]}, in the order logged.
struct ConsoleBatch {
  std::string page;
  std::vector<ConsoleEntry> messages;
  channel::Value toValue() const;
  static ConsoleBatch fromValue(const ArgumentReader& in);
};

// The script channels' relay's post: {"channel", "message", "frameId", "origin"}, the origin of
// the document that posted.
struct ChannelPost {
  std::string channel;
  std::string message;
  std::string frameId;
  std::string origin;
  quill::channel::Value toValue() const;
  static ChannelPost fromValue(const ArgumentReader& in);
};

// The title watch's post: the title over the hovered element, a bare string ("" for none).
struct HoveredTitle {
  std::string title;
  channel::Value toValue() const;
  static HoveredTitle fromValue(const ArgumentReader& in);
};

// The history keys' post: true to go forward, false to go back.
struct HistoryMove {
  bool forward;
  channel::Value toValue() const;
  static HistoryMove fromValue(const ArgumentReader& in);
};

// The zoom's wheel watch's post: true for one step in, false for one step out.
struct ZoomStep {
  bool in;
  channel::Value toValue() const;
  static ZoomStep fromValue(const ArgumentReader& in);
};

}  // namespace quill::protocol::page
