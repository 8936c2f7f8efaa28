/*
 * Plays the plug-in's side of a method channel. Each incoming call is logged, then looked up by
 * method name in a map of answer functions. `answer` and `fail` both store theirs through `on`,
 * and calls going the other way use `send`.
 */
#include "tests/webview/fake_plugin.h"

#include "platform/protocol/quill_pane.h"

namespace quill::webview {

FakePlugin::FakePlugin(channel::Messenger& messenger)
    : channel_(protocol::kChannel, channel::Side::Plugin, messenger) {
  channel_.setMethodCallHandler([this](const channel::MethodCall& call) {
    calls_.push_back(call);
    const auto found = answers_.find(call.method);
    if (found == answers_.end()) return async::Future<channel::Value>::value({});
    const Answer answer = found->second;  // it may replace itself
    return answer(call);
  });
}

// The handler captures `this`, so it must not outlive the object.
FakePlugin::~FakePlugin() { channel_.setMethodCallHandler(nullptr); }

void FakePlugin::on(const std::string& method, Answer answer) {
  // A second answer for a method replaces the first; `emplace` would keep the old one.
  answers_.insert_or_assign(method, std::move(answer));
}

void FakePlugin::answer(const std::string& method, channel::Value result) {
  on(method, [result = std::move(result)](const channel::MethodCall&) {
    return async::Future<channel::Value>::value(result);
  });
}

void FakePlugin::fail(const std::string& method, channel::PlatformException error) {
  on(method, [error = std::move(error)](const channel::MethodCall&) {
    return async::Future<channel::Value>::error(std::make_exception_ptr(error));
  });
}

// `std::exchange` leaves `calls_` empty, which a bare move doesn't promise.
std::vector<channel::MethodCall> FakePlugin::takeCalls() { return std::exchange(calls_, {}); }

async::Future<channel::Value> FakePlugin::send(const std::string& method,
                                               channel::Value arguments) {
  return channel_.invokeMethod(method, std::move(arguments));
}

}  // namespace quill::webview
