#include "webview/src/webview_controller.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/protocol/quill_pane.h"
#include "platform/text/escape.h"
#include "webview/src/rounding.h"

namespace quill::webview {
namespace {

using async::Future;
using channel::List;
using channel::Map;
using channel::Value;
namespace method = protocol::method;
namespace event = protocol::event;

// The primary button is the message without a button.
List buttonItem(int button) {
  if (button == protocol::kPrimaryButton) return {};
  return List{static_cast<std::int64_t>(button)};
}

std::string describe(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

Future<void> withoutResult(const Future<Value>& reply) {
  async::Completer<void> done;
  reply.then([done](const Future<Value>& r) mutable {
    if (r.hasError())
      done.completeError(r.error());
    else
      done.complete();
  });
  return done.future();
}

// The readers of incoming arguments: each throws, and so fails that one call back to the plug-in,
// at the first value of the wrong shape.
[[noreturn]] void badArgument(const std::string& method, const std::string& what) {
  throw std::invalid_argument(method + ": " + what);
}

const std::string& expectString(const std::string& method, const Value& argument) {
  if (const auto* s = argument.getIf<std::string>()) return *s;
  badArgument(method, "the argument must be a string, not " + std::string(kindName(argument)));
}

const Map& expectMap(const std::string& method, const Value& argument) {
  if (const auto* m = argument.getIf<Map>()) return *m;
  badArgument(method, "the argument must be a map, not " + std::string(kindName(argument)));
}

template <class T>
const T& expectEntry(const std::string& method, const Map& map, const char* key, const char* kind) {
  const Value* entry = channel::find(map, key);
  if (!entry) badArgument(method, "the entry \"" + std::string(key) + "\" is missing");
  if (const auto* v = entry->getIf<T>()) return *v;
  badArgument(method, "the entry \"" + std::string(key) + "\" must be " + kind + ", not " +
                          std::string(kindName(*entry)));
}

void printConsoleLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

WebViewController::WebViewController(channel::Messenger& messenger)
    : channel_(protocol::kChannel, channel::Side::App, messenger) {}

WebViewController::ListenerToken WebViewController::addListener(ValueListener listener) {
  valueListeners_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void WebViewController::removeListener(ListenerToken token) {
  std::erase_if(valueListeners_, [token](const auto& entry) { return entry.first == token; });
}

void WebViewController::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  // A listener may add or remove listeners; one removed meanwhile is not called. One that throws
  // is reported and the others still hear of the change.
  const auto listeners = valueListeners_;
  for (const auto& [token, fn] : listeners) {
    const bool stillListening =
        std::any_of(valueListeners_.begin(), valueListeners_.end(),
                    [token = token](const auto& entry) { return entry.first == token; });
    if (!stillListening) continue;
    try {
      fn();
    } catch (...) {
      async::reportUnhandledError(std::current_exception());
    }
  }
}

Future<void> WebViewController::initialize() {
  // Each call completes its own completer, so an earlier call's reply never settles a later one.
  async::Completer<void> completer;
  _creatingCompleter = completer;
  channel_.invokeMethod(method::kInit)
      .then([this, alive = std::weak_ptr<bool>(alive_),
             completer](const Future<Value>& reply) mutable {
        if (alive.expired()) {
          completer.completeError(std::make_exception_ptr(
              std::logic_error("init: the web view controller was destroyed before the reply")));
          return;
        }
        finishInitialize(completer, reply);
      });
  return completer.future();
}

void WebViewController::finishInitialize(async::Completer<void> completer,
                                         const Future<Value>& reply) {
  // Whatever makes "init" fail fails initialize() and ready() with it; the value stays as it was
  // and no handler is registered.
  if (reply.hasError()) {
    completer.completeError(reply.error());
    return;
  }
  const Value& result = reply.get();
  const auto* id = result.getIf<std::int64_t>();
  if (!id && !result.isNull()) {
    completer.completeError(std::make_exception_ptr(
        std::runtime_error("init: the reply must be an integer texture id or null, not " +
                           std::string(kindName(result)))));
    return;
  }
  _textureId = id ? *id : 0;
  channel_.setMethodCallHandler(
      [this, alive = std::weak_ptr<bool>(alive_)](const channel::MethodCall& call) {
        if (alive.expired()) return Future<Value>::value({});
        return _methodCallhandler(call);
      });
  setValue(true);
  completer.complete();
}

Future<void> WebViewController::ready() const {
  if (!_creatingCompleter)
    throw NotInitializedError(
        "ready: the web view controller has not been initialised (_creatingCompleter is not set; "
        "call initialize() first)");
  return _creatingCompleter->future();
}

Future<void> WebViewController::send(const char* method, Value arguments) {
  return withoutResult(channel_.invokeMethod(method, std::move(arguments)));
}

Future<void> WebViewController::sendPosition(const char* method, Offset position, List more) {
  const auto x = roundToInt64(position.x);
  const auto y = roundToInt64(position.y);
  if (!x || !y)
    return Future<void>::error(std::make_exception_ptr(
        std::invalid_argument(std::string(method) + ": the position (" + describe(position.x) +
                              ", " + describe(position.y) + ") cannot be rounded to integers")));
  List arguments{*x, *y};
  arguments.insert(arguments.end(), std::make_move_iterator(more.begin()),
                   std::make_move_iterator(more.end()));
  return send(method, std::move(arguments));
}

Future<void> WebViewController::loadUrl(const std::string& url) {
  return send(method::kLoadUrl, url);
}
Future<void> WebViewController::reload() { return send(method::kReload); }
Future<void> WebViewController::goBack() { return send(method::kGoBack); }
Future<void> WebViewController::goForward() { return send(method::kGoForward); }
Future<void> WebViewController::openDevTools() { return send(method::kOpenDevTools); }

Future<void> WebViewController::setClientFocus(bool focused) {
  return send(method::kSetClientFocus, List{focused});
}

Future<void> WebViewController::executeJavaScript(const std::string& code) {
  return send(method::kExecuteJavaScript, List{code});
}

Future<Value> WebViewController::evaluateJavascript(const std::string& code) {
  return channel_.invokeMethod(method::kEvaluateJavascript, List{code});
}

Future<void> WebViewController::setJavaScriptChannels(const JavascriptChannels& channels) {
  // The registry is filled before the names leave, so a message the plug-in posts on a channel
  // once it has the names always finds the channel here.
  for (const auto& channel : channels) _javascriptChannels.insert_or_assign(channel->name, channel);
  List names;
  for (auto& name : _extractJavascriptChannelNames(channels)) names.emplace_back(std::move(name));
  return send(method::kSetJavaScriptChannels, std::move(names));
}

std::vector<std::string> WebViewController::_extractJavascriptChannelNames(
    const JavascriptChannels& channels) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto& channel : channels)
    if (seen.insert(channel->name).second) names.push_back(channel->name);
  return names;
}

Future<void> WebViewController::sendJavaScriptChannelCallBack(bool error, const std::string& result,
                                                              const std::string& callbackId,
                                                              const std::string& frameId) {
  return send(method::kSendJavaScriptChannelCallBack, List{error, result, callbackId, frameId});
}

Future<void> WebViewController::setCookie(const std::string& domain, const std::string& name,
                                          const std::string& value) {
  return send(method::kSetCookie, List{domain, name, value});
}

Future<void> WebViewController::deleteCookie(const std::string& domain, const std::string& name) {
  return send(method::kDeleteCookie, List{domain, name});
}

Future<Value> WebViewController::visitAllCookies() {
  return channel_.invokeMethod(method::kVisitAllCookies);
}

Future<void> WebViewController::_setSize(double devicePixelRatio, Size size) {
  return send(method::kSetSize, List{devicePixelRatio, size.width, size.height});
}

Future<void> WebViewController::_setScrollDelta(Offset position, std::int64_t dx, std::int64_t dy) {
  return sendPosition(method::kSetScrollDelta, position, List{dx, dy});
}

Future<void> WebViewController::_cursorMove(Offset position) {
  return sendPosition(method::kCursorMove, position);
}
Future<void> WebViewController::_cursorDragging(Offset position) {
  return sendPosition(method::kCursorDragging, position);
}
Future<void> WebViewController::_cursorClickDown(Offset position, int button) {
  return sendPosition(method::kCursorClickDown, position, buttonItem(button));
}
Future<void> WebViewController::_cursorClickUp(Offset position, int button) {
  return sendPosition(method::kCursorClickUp, position, buttonItem(button));
}

Future<Value> WebViewController::_methodCallhandler(const channel::MethodCall& call) {
  // Until the screen has installed its listener every incoming call is ignored, whatever it is.
  if (listener) dispatch(call);
  return Future<Value>::value({});
}

void WebViewController::dispatch(const channel::MethodCall& call) {
  const std::string& name = call.method;
  const Value& argument = call.arguments;
  // Callbacks are called through copies: one may replace itself, the listener or the controller's
  // other callbacks while it runs.
  if (name == event::kUrlChanged) {
    const auto events = listener;
    events->onUrlChanged(expectString(name, argument));
  } else if (name == event::kTitleChanged) {
    const auto events = listener;
    events->onTitleChanged(expectString(name, argument));
  } else if (name == event::kJavascriptChannelMessage) {
    const Map& map = expectMap(name, argument);
    const auto& channel = expectEntry<std::string>(name, map, "channel", "a string");
    const auto& message = expectEntry<std::string>(name, map, "message", "a string");
    const auto& callbackId = expectEntry<std::string>(name, map, "callbackId", "a string");
    const auto& frameId = expectEntry<std::string>(name, map, "frameId", "a string");
    _handleJavascriptChannelMessage(channel, message, callbackId, frameId);
  } else if (name == event::kTooltip) {
    if (!onToolTip) return;
    const auto& text =
        expectEntry<std::string>(name, expectMap(name, argument), "text", "a string");
    const auto callback = onToolTip;
    callback(text);
  } else if (name == event::kCursorChanged) {
    if (!onCursorChanged) return;
    const auto type =
        expectEntry<std::int64_t>(name, expectMap(name, argument), "type", "an integer");
    const auto callback = onCursorChanged;
    callback(type);
  }
  // "onConsoleMessageEvent" and every other method: nothing.
}

void WebViewController::_handleJavascriptChannelMessage(const std::string& channel,
                                                        const std::string& message,
                                                        const std::string& callbackId,
                                                        const std::string& frameId) {
  const auto found = _javascriptChannels.find(channel);
  if (found == _javascriptChannels.end()) {
    // The name comes from the page: escaped, so that it cannot drive the user's terminal.
    printConsoleLine("Channel \"" + text::escapeControlCharacters(channel) + "\" is not exstis");
    return;
  }
  const auto receiver = found->second;
  receiver->onMessageReceived(JavascriptMessage{message, callbackId, frameId});
}

}  // namespace quill::webview
