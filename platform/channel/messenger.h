#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/channel/codec.h"

namespace quill::channel {

// The two ends of every channel in this process: the program and the native plug-ins.
enum class Side { App, Plugin };

// Carries encoded messages between the two sides, in process and asynchronously: a message reaches
// the other side's handler in a later event of the loop, and so does its reply. Each direction
// keeps the order of sending.
class Messenger {
 public:
  using Reply = std::function<void(Bytes reply)>;
  using Handler = std::function<void(const Bytes& message, Reply reply)>;

  // The process's messenger.
  static Messenger& instance();

  // onReply gets the reply bytes, or nullopt when the other side has no handler for the channel.
  void send(Side from, const std::string& channel, Bytes message,
            std::function<void(std::optional<Bytes> reply)> onReply);
  // Replaces the handler of `side` for `channel`; an empty handler removes it.
  void setHandler(Side side, const std::string& channel, Handler handler);
  // Hands `message` to the handler of `to` for `channel` now, ahead of anything still queued, as
  // for calls that were held while that side was not ready. False when there is no handler.
  bool deliverNow(Side to, const std::string& channel, const Bytes& message, Reply reply);
  bool hasHandler(Side side, const std::string& channel) const;

 private:
  // Shared, so that a delivery holds its handler for the call without copying it.
  std::unordered_map<std::string, std::shared_ptr<const Handler>> handlers_[2];
};

}  // namespace quill::channel
