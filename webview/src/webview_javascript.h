#pragma once

#include <functional>
#include <string>
#include <utility>

namespace quill::webview {

// One message posted by a page script. The answer to it carries callbackId and frameId back
// unchanged, so that the page's pending call can be matched.
struct JavascriptMessage {
  std::string message;
  std::string callbackId;
  std::string frameId;
};

// A named page-to-host channel. Held as std::shared_ptr<JavascriptChannel>: two channels are the
// same only if they are the same object, so it cannot be copied and has no operator==.
class JavascriptChannel {
 public:
  using MessageHandler = std::function<void(const JavascriptMessage& message)>;

  JavascriptChannel(std::string name, MessageHandler onMessageReceived)
      : name(std::move(name)), onMessageReceived(std::move(onMessageReceived)) {}
  JavascriptChannel(const JavascriptChannel&) = delete;
  JavascriptChannel& operator=(const JavascriptChannel&) = delete;

  // The name under which page scripts post to it.
  const std::string name;
  const MessageHandler onMessageReceived;
};

}  // namespace quill::webview
