#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/async/future.h"
#include "platform/channel/method_channel.h"

namespace quill::webview {

// A stand-in for the native web-view plug-in on the real "quill_pane" channel: it records every
// call it receives and answers as told, with null unless told otherwise.
class FakePlugin {
 public:
  using Answer = std::function<async::Future<channel::Value>(const channel::MethodCall& call)>;

  explicit FakePlugin(channel::Messenger& messenger = channel::Messenger::instance());
  // Takes its handler off the channel: calls from then on find no plug-in.
  ~FakePlugin();
  FakePlugin(const FakePlugin&) = delete;
  FakePlugin& operator=(const FakePlugin&) = delete;

  // How calls of `method` are answered from now on.
  void on(const std::string& method, Answer answer);
  void answer(const std::string& method, channel::Value result);
  void fail(const std::string& method, channel::PlatformException error);

  // The calls received so far, in order of arrival.
  const std::vector<channel::MethodCall>& calls() const { return calls_; }
  // The calls received so far, which are then forgotten.
  std::vector<channel::MethodCall> takeCalls();

  // Calls the program's side, as the plug-in's page events do.
  async::Future<channel::Value> send(const std::string& method, channel::Value arguments = {});

 private:
  channel::MethodChannel channel_;
  std::vector<channel::MethodCall> calls_;
  std::map<std::string, Answer> answers_;
};

}  // namespace quill::webview
