#pragma once

#include <functional>
#include <string>

#include "platform/async/future.h"
#include "platform/channel/codec.h"
#include "platform/channel/messenger.h"

namespace quill::channel {

// Method calls on one named channel, from one side. invokeMethod's future yields the other side's
// result, or fails with PlatformException (an error reply) or MissingPluginException (no handler).
//
// The handler of incoming calls returns a future of the result. If it throws, or its future fails,
// the caller gets an error reply: a PlatformException keeps its code, message and details, any other
// error becomes code "error" with the failure's text as message.
class MethodChannel {
 public:
  using Handler = std::function<async::Future<Value>(const MethodCall& call)>;

  MethodChannel(std::string name, Side side, Messenger& messenger = Messenger::instance());

  const std::string& name() const { return name_; }

  async::Future<Value> invokeMethod(const std::string& method, Value arguments = {}) const;
  // One handler per channel and side: this replaces any earlier one. An empty handler removes it.
  void setMethodCallHandler(Handler handler) const;

 private:
  std::string name_;
  Side side_;
  Messenger* messenger_;
};

}  // namespace quill::channel
