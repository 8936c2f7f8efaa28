#include "webview/src/webview_controller.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/protocol/argument_reader.h"
#include "platform/protocol/messages.h"
#include "platform/protocol/quill_pane.h"
#include "platform/text/console_line.h"
#include "webview/src/rounding.h"

namespace quill::webview {
namespace {

using async::Future;
using channel::List;
using channel::Map;
using channel::Value;
namespace method = protocol::method;
namespace event = protocol::event;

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

}  // namespace

WebViewController::WebViewController(channel::Messenger& messenger)
    : channel_(protocol::kChannel, channel::Side::App, messenger) {}

void WebViewController::setValue(bool value) {
  if (value == value_) return;
  value_ = value;
  valueListeners_.notify();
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
  protocol::InitReply init;
  try {
    init = protocol::InitReply::fromValue(protocol::ArgumentReader(method::kInit, reply.get()));
  } catch (...) {
    completer.completeError(std::current_exception());
    return;
  }
  _textureId = init.textureId.value_or(0);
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

Future<void> WebViewController::sendAt(const char* method, geometry::Point position,
                                       const std::function<Value(protocol::PointerAt)>& message) {
  const auto x = roundToInt64(position.x);
  const auto y = roundToInt64(position.y);
  if (!x || !y)
    return Future<void>::error(std::make_exception_ptr(
        std::invalid_argument(std::string(method) + ": the position (" + describe(position.x) +
                              ", " + describe(position.y) + ") cannot be rounded to integers")));
  return send(method, message(protocol::PointerAt{*x, *y}));
}

Future<void> WebViewController::loadUrl(const std::string& url) {
  return send(method::kLoadUrl, protocol::Url{url}.toValue());
}
Future<void> WebViewController::preconnect(const std::string& url) {
  return send(method::kPreconnect, protocol::Url{url}.toValue());
}
Future<void> WebViewController::reload() { return send(method::kReload); }
Future<void> WebViewController::goBack() { return send(method::kGoBack); }
Future<void> WebViewController::goForward() { return send(method::kGoForward); }
Future<void> WebViewController::openDevTools() { return send(method::kOpenDevTools); }

Future<void> WebViewController::setClientFocus(bool focused) {
  return send(method::kSetClientFocus, protocol::ClientFocus{focused}.toValue());
}

Future<void> WebViewController::executeJavaScript(const std::string& code) {
  return send(method::kExecuteJavaScript, protocol::Script{code}.toValue());
}

Future<Value> WebViewController::evaluateJavascript(const std::string& code) {
  return channel_.invokeMethod(method::kEvaluateJavascript, protocol::Script{code}.toValue());
}

Future<void> WebViewController::setJavaScriptChannels(const JavascriptChannels& channels) {
  // The registry is filled before the names leave, so a message the plug-in posts on a channel
  // once it has the names always finds the channel here.
  for (const auto& channel : channels) _javascriptChannels.insert_or_assign(channel->name, channel);
  return send(method::kSetJavaScriptChannels,
              protocol::ChannelNames{_extractJavascriptChannelNames(channels)}.toValue());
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
  return send(method::kSendJavaScriptChannelCallBack,
              protocol::ChannelCallBack{error, result, callbackId, frameId}.toValue());
}

Future<void> WebViewController::setCookie(const std::string& domain, const std::string& name,
                                          const std::string& value) {
  return send(method::kSetCookie, protocol::SetCookie{domain, name, value}.toValue());
}

Future<void> WebViewController::deleteCookie(const std::string& domain, const std::string& name) {
  return send(method::kDeleteCookie, protocol::DeleteCookie{domain, name}.toValue());
}

Future<Value> WebViewController::visitAllCookies() {
  return channel_.invokeMethod(method::kVisitAllCookies);
}

Future<void> WebViewController::_setSize(double devicePixelRatio, geometry::Size size) {
  return send(method::kSetSize,
              protocol::SetSize{devicePixelRatio, size.width, size.height}.toValue());
}

Future<void> WebViewController::_setScrollDelta(geometry::Point position, std::int64_t dx,
                                                std::int64_t dy, protocol::Modifiers modifiers) {
  return sendAt(method::kSetScrollDelta, position, [dx, dy, modifiers](protocol::PointerAt at) {
    return protocol::ScrollDelta{at.x, at.y, dx, dy, modifiers}.toValue();
  });
}

Future<void> WebViewController::_cursorMove(geometry::Point position,
                                            protocol::Modifiers modifiers) {
  return sendAt(method::kCursorMove, position, [modifiers](protocol::PointerAt at) {
    return protocol::PointerAt{at.x, at.y, modifiers}.toValue();
  });
}
Future<void> WebViewController::_cursorDragging(geometry::Point position,
                                                protocol::Modifiers modifiers) {
  return sendAt(method::kCursorDragging, position, [modifiers](protocol::PointerAt at) {
    return protocol::PointerAt{at.x, at.y, modifiers}.toValue();
  });
}
Future<void> WebViewController::_cursorClickDown(geometry::Point position, int button,
                                                 protocol::Modifiers modifiers) {
  return sendAt(method::kCursorClickDown, position, [button, modifiers](protocol::PointerAt at) {
    return protocol::Click{at.x, at.y, button, modifiers}.toValue();
  });
}
Future<void> WebViewController::_cursorClickUp(geometry::Point position, int button,
                                               protocol::Modifiers modifiers) {
  return sendAt(method::kCursorClickUp, position, [button, modifiers](protocol::PointerAt at) {
    return protocol::Click{at.x, at.y, button, modifiers}.toValue();
  });
}

Future<Value> WebViewController::_methodCallhandler(const channel::MethodCall& call) {
  // Until the screen has installed its listener every incoming call is ignored, whatever it is.
  if (listener) dispatch(call);
  return Future<Value>::value({});
}

void WebViewController::dispatch(const channel::MethodCall& call) {
  // Callbacks are called through copies: one may replace itself, the listener or the controller's
  // other callbacks while it runs. A tooltip or cursor call without its callback is not even read.
  using Receive = void (*)(WebViewController&, const protocol::ArgumentReader&);
  static const std::unordered_map<std::string_view, Receive> receivers{
      {event::kUrlChanged,
       [](WebViewController& c, const protocol::ArgumentReader& in) {
         const auto url = protocol::Url::fromValue(in);
         const auto events = c.listener;
         events->onUrlChanged(url.url);
       }},
      {event::kTitleChanged,
       [](WebViewController& c, const protocol::ArgumentReader& in) {
         const auto title = protocol::Title::fromValue(in);
         const auto events = c.listener;
         events->onTitleChanged(title.title);
       }},
      {event::kJavascriptChannelMessage,
       [](WebViewController& c, const protocol::ArgumentReader& in) {
         const auto m = protocol::ChannelMessage::fromValue(in);
         c._handleJavascriptChannelMessage(m.channel, m.message, m.callbackId, m.frameId);
       }},
      {event::kTooltip,
       [](WebViewController& c, const protocol::ArgumentReader& in) {
         if (!c.onToolTip) return;
         const auto tooltip = protocol::Tooltip::fromValue(in);
         const auto callback = c.onToolTip;
         callback(tooltip.text);
       }},
      {event::kCursorChanged,
       [](WebViewController& c, const protocol::ArgumentReader& in) {
         if (!c.onCursorChanged) return;
         const auto cursor = protocol::CursorChanged::fromValue(in);
         const auto callback = c.onCursorChanged;
         callback(cursor.type);
       }},
  };
  // "onConsoleMessageEvent" and every other method: nothing.
  const auto found = receivers.find(call.method);
  if (found != receivers.end())
    found->second(*this, protocol::ArgumentReader(call.method, call.arguments));
}

void WebViewController::_handleJavascriptChannelMessage(const std::string& channel,
                                                        const std::string& message,
                                                        const std::string& callbackId,
                                                        const std::string& frameId) {
  const auto found = _javascriptChannels.find(channel);
  if (found == _javascriptChannels.end()) {
    text::writeConsoleLine("Channel \"" + channel + "\" is not exstis");
    return;
  }
  const auto receiver = found->second;
  receiver->onMessageReceived(JavascriptMessage{message, callbackId, frameId});
}

}  // namespace quill::webview
