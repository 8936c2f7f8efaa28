/*
 * Sends the app's browser commands over a method channel and hands the plug-in's events to the
 * listener and callbacks. initialize() comes first: its reply brings the texture id and installs
 * the handler for incoming calls, and ready() gives out the same future. Commands leave through
 * send, which drops the reply's value, ask, which reads it as a type, or sendAt, which first
 * rounds a position. Events pass through _methodCallhandler to dispatch, which picks a receiver by
 * method name. Script messages are matched against the channels that setJavaScriptChannels has
 * registered.
 */
#include "webview/src/webview_controller.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/protocol/argument_reader.h"
#include "platform/protocol/message_table.h"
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

// Six significant digits keep huge values short in error texts: 1e19 becomes 1e+19, and NaN prints
// as a word.
std::string describe(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Passes on success or failure and drops the value, so a reply of an unexpected shape still counts
// as success. The lambda completes a copy of the completer; copies share one future, so the one
// returned below settles with it.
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

// Reads M's reply as M's own type: a reply of another shape fails with "bad-arguments".
template <class M>
Future<typename M::Reply> readReply(const Future<Value>& reply) {
  async::Completer<typename M::Reply> read;
  reply.then([read](const Future<Value>& r) mutable {
    // Getting the value and reading it both happen inside the try, so a failed call and a
    // malformed reply alike become the error of the returned future instead of escaping from the
    // callback.
    try {
      read.complete(M::Reply::fromValue(protocol::ArgumentReader(M::kName, r.get())));
    } catch (...) {
      read.completeError(std::current_exception());
    }
  });
  return read.future();
}

// Unwraps the script's value from its typed reply; an error passes through unchanged.
Future<Value> valueOf(const Future<protocol::ScriptResult>& reply) {
  async::Completer<Value> value;
  reply.then([value](const Future<protocol::ScriptResult>& r) mutable {
    if (r.hasError())
      value.completeError(r.error());
    else
      value.complete(r.get().value);
  });
  return value.future();
}

}  // namespace

WebViewController::WebViewController(channel::Messenger& messenger)
    : channel_(protocol::kChannel, channel::Side::App, messenger) {}

void WebViewController::setValue(bool value) {
  if (value == value_) return;
  // Stored before notifying, so a listener that reads the value back sees the new one.
  value_ = value;
  valueListeners_.notify();
}

Future<void> WebViewController::initialize() {
  // Each call completes its own completer, so an earlier call's reply never settles a later one.
  async::Completer<void> completer;
  // Stored before the call goes out, so ready() can be used as soon as initialize() has been
  // called. A second initialize() replaces it: later ready() calls follow the new attempt, while
  // futures already handed out stay with the old one.
  _creatingCompleter = completer;
  channel_.invokeMethod(method::Init::kName)
      .then([this, alive = std::weak_ptr<bool>(alive_),
             completer](const Future<Value>& reply) mutable {
        // `this` is a bare pointer and may dangle by the time the reply comes; the weak reference
        // to alive_ tells. The completer is captured by value, so even then the waiting caller
        // gets an error rather than a future that never settles.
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
  method::Init::Reply init;
  // An unreadable reply throws here, before any member has been touched.
  try {
    init =
        method::Init::Reply::fromValue(protocol::ArgumentReader(method::Init::kName, reply.get()));
  } catch (...) {
    completer.completeError(std::current_exception());
    return;
  }
  // A reply without a texture id leaves 0. The id is set before the listeners run and the future
  // completes, so both find it in place.
  _textureId = init.textureId.value_or(0);
  channel_.setMethodCallHandler(
      [this, alive = std::weak_ptr<bool>(alive_)](const channel::MethodCall& call) {
        // The channel's handler can outlast the controller; a call arriving then gets the same
        // empty answer as a handled one.
        if (alive.expired()) return Future<Value>::value({});
        return _methodCallhandler(call);
      });
  // The handler is already installed, so events provoked by what a listener or a waiting caller
  // does next are received. After a repeated successful initialize() the value is already true and
  // listeners are not notified again.
  setValue(true);
  completer.complete();
}

// Throws at once if initialize() was never called; a failed initialize() shows up in the returned
// future instead. Callers have to expect both.
Future<void> WebViewController::ready() const {
  if (!_creatingCompleter)
    throw NotInitializedError(
        "ready: the web view controller has not been initialised (_creatingCompleter is not set; "
        "call initialize() first)");
  return _creatingCompleter->future();
}

// For messages declared without a reply. The assertion stops a message that does return something
// from being sent here, where its result would be lost without notice; such a message belongs in
// ask.
template <class M>
Future<void> WebViewController::send(const typename M::Argument& argument) {
  static_assert(std::is_same_v<typename M::Reply, protocol::NoReply>);
  return withoutResult(channel_.invokeMethod(M::kName, argument.toValue()));
}

// The counterpart of send for messages with a typed reply; readReply checks the shape.
template <class M>
Future<typename M::Reply> WebViewController::ask(const typename M::Argument& argument) {
  static_assert(!std::is_same_v<typename M::Reply, protocol::NoReply>);
  return readReply<M>(channel_.invokeMethod(M::kName, argument.toValue()));
}

// Rounds both coordinates, then lets `make` build the argument from them. (10.5, -2.5) is sent as
// (11, -3). An x of 1e19 lies beyond 2^63, about 9.22e18, so nothing is sent, `make` is not called
// and the returned future carries the error. A caller that ignores the future therefore loses the
// message but does not see a throw.
template <class M, class Make>
Future<void> WebViewController::sendAt(geometry::Point position, const Make& make) {
  const auto x = roundToInt64(position.x);
  const auto y = roundToInt64(position.y);
  if (!x || !y)
    return Future<void>::error(std::make_exception_ptr(
        std::invalid_argument(std::string(M::kName) + ": the position (" + describe(position.x) +
                              ", " + describe(position.y) + ") cannot be rounded to integers")));
  return send<M>(make(*x, *y));
}

Future<void> WebViewController::loadUrl(const std::string& url) {
  return send<method::LoadUrl>({url});
}
Future<void> WebViewController::preconnect(const std::string& url) {
  return send<method::Preconnect>({url});
}
Future<void> WebViewController::reload() { return send<method::Reload>(); }
Future<void> WebViewController::goBack() { return send<method::GoBack>(); }
Future<void> WebViewController::goForward() { return send<method::GoForward>(); }
Future<void> WebViewController::openDevTools() { return send<method::OpenDevTools>(); }

Future<void> WebViewController::setClientFocus(bool focused) {
  return send<method::SetClientFocus>({focused});
}

// Only success or failure comes back; use evaluateJavascript for the script's value.
Future<void> WebViewController::executeJavaScript(const std::string& code) {
  return send<method::ExecuteJavaScript>({code});
}

Future<Value> WebViewController::evaluateJavascript(const std::string& code) {
  return valueOf(ask<method::EvaluateJavascript>({code}));
}

// Adds to the registry and never removes: after a call with A and B and another with C, all three
// can receive messages, though the second call sends only C. A channel whose name is already
// registered takes the earlier one's place.
Future<void> WebViewController::setJavaScriptChannels(const JavascriptChannels& channels) {
  // The registry is filled before the names leave, so a message the plug-in posts on a channel
  // once it has the names always finds the channel here.
  for (const auto& channel : channels) _javascriptChannels.insert_or_assign(channel->name, channel);
  return send<method::SetJavaScriptChannels>({_extractJavascriptChannelNames(channels)});
}

// Keeps the first appearance of each name and their order: a, b, a gives a, b. The registry, in
// contrast, keeps the last channel of a repeated name.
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
  return send<method::SendJavaScriptChannelCallBack>({error, result, callbackId, frameId});
}

Future<void> WebViewController::setCookie(const std::string& domain, const std::string& name,
                                          const std::string& value) {
  return send<method::SetCookie>({domain, name, value});
}

Future<void> WebViewController::deleteCookie(const std::string& domain, const std::string& name) {
  return send<method::DeleteCookie>({domain, name});
}

// The cookie map goes to the caller as the plug-in sent it, whatever its shape: the caller decides
// what a reply it cannot read means (protocol::CookieJar reads it).
Future<Value> WebViewController::visitAllCookies() {
  return channel_.invokeMethod(method::VisitAllCookies::kName);
}

// The size is passed on as given; only positions are rounded on this side.
Future<void> WebViewController::_setSize(double devicePixelRatio, geometry::Size size) {
  return send<method::SetSize>({devicePixelRatio, size.width, size.height});
}

// The deltas are whole pixels already, rounded by the caller, so only the position can fail here.
Future<void> WebViewController::_setScrollDelta(geometry::Point position, std::int64_t dx,
                                                std::int64_t dy, protocol::Modifiers modifiers) {
  return sendAt<method::SetScrollDelta>(position,
                                        [dx, dy, modifiers](std::int64_t x, std::int64_t y) {
                                          return protocol::ScrollDelta{x, y, dx, dy, modifiers};
                                        });
}

// Carries the same argument as _cursorDragging; the method name alone tells the plug-in which it
// is. The caller chooses, as WebViewState::onMotion does by whether a button is held.
Future<void> WebViewController::_cursorMove(geometry::Point position,
                                            protocol::Modifiers modifiers) {
  return sendAt<method::CursorMove>(position, [modifiers](std::int64_t x, std::int64_t y) {
    return protocol::PointerAt{x, y, modifiers};
  });
}
Future<void> WebViewController::_cursorDragging(geometry::Point position,
                                                protocol::Modifiers modifiers) {
  return sendAt<method::CursorDragging>(position, [modifiers](std::int64_t x, std::int64_t y) {
    return protocol::PointerAt{x, y, modifiers};
  });
}
// The button goes out with the caller's numbering, which for WebViewState is GDK's: 1 is the left
// button.
Future<void> WebViewController::_cursorClickDown(geometry::Point position, int button,
                                                 protocol::Modifiers modifiers) {
  return sendAt<method::CursorClickDown>(position,
                                         [button, modifiers](std::int64_t x, std::int64_t y) {
                                           return protocol::Click{x, y, button, modifiers};
                                         });
}
Future<void> WebViewController::_cursorClickUp(geometry::Point position, int button,
                                               protocol::Modifiers modifiers) {
  return sendAt<method::CursorClickUp>(position,
                                       [button, modifiers](std::int64_t x, std::int64_t y) {
                                         return protocol::Click{x, y, button, modifiers};
                                       });
}

Future<Value> WebViewController::_methodCallhandler(const channel::MethodCall& call) {
  // Until the screen has installed its listener every incoming call is ignored, whatever it is.
  if (listener) dispatch(call);
  // Ignored, unknown and handled calls are all answered with an empty value, without waiting for
  // work a callback has started. An exception from dispatch leaves before this line.
  return Future<Value>::value({});
}

namespace {

// What the controller does with one event of the plug-in's, its argument not yet read.
using Receive = std::function<void(WebViewController&, const protocol::ArgumentReader&)>;

// Reads an event's argument as its message's and hands it to `receive`; `wanted`, where given, says
// whether the controller has a use for it at all, and an event it has none for is not even read.
template <class E>
std::pair<std::string_view, Receive> receiving(void (*receive)(WebViewController&,
                                                               const typename E::Argument&),
                                               bool (*wanted)(const WebViewController&) = nullptr) {
  // `receive` and `wanted` are plain function pointers, so the lambdas passed in cannot capture;
  // what they need comes through `c`. The key is a view of E::kName, which has to live as long as
  // the table.
  return {E::kName, [receive, wanted](WebViewController& c, const protocol::ArgumentReader& in) {
            if (wanted && !wanted(c)) return;
            receive(c, E::Argument::fromValue(in));
          }};
}

}  // namespace

// The table is built on the first call and shared by every controller, which is why each receiver
// is handed the controller instead of capturing `this`.
void WebViewController::dispatch(const channel::MethodCall& call) {
  // Callbacks are called through copies: one may replace itself, the listener or the controller's
  // other callbacks while it runs.
  static const std::unordered_map<std::string_view, Receive> receivers{
      receiving<event::UrlChanged>([](WebViewController& c, const protocol::Url& url) {
        const auto events = c.listener;
        events->onUrlChanged(url.url);
      }),
      receiving<event::TitleChanged>([](WebViewController& c, const protocol::Title& title) {
        const auto events = c.listener;
        events->onTitleChanged(title.title);
      }),
      receiving<event::JavascriptChannelMessage>(
          [](WebViewController& c, const protocol::ChannelMessage& m) {
            c._handleJavascriptChannelMessage(m.channel, m.message, m.callbackId, m.frameId);
          }),
      receiving<event::Tooltip>(
          [](WebViewController& c, const protocol::Tooltip& tooltip) {
            // The `wanted` check below has already run, so the copied callback is not empty.
            const auto callback = c.onToolTip;
            callback(tooltip.text);
          },
          [](const WebViewController& c) { return bool(c.onToolTip); }),
      receiving<event::CursorChanged>(
          [](WebViewController& c, const protocol::CursorChanged& cursor) {
            const auto callback = c.onCursorChanged;
            // The number goes on undecoded; WebViewState turns it into a cursor type.
            callback(cursor.type);
          },
          [](const WebViewController& c) { return bool(c.onCursorChanged); }),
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
  // A message for an unregistered name is reported on the console and dropped; nothing is sent
  // back for its callbackId.
  if (found == _javascriptChannels.end()) {
    text::writeConsoleLine("Channel \"" + channel + "\" is not exstis");
    return;
  }
  // Copied out of the map because the receiver may call setJavaScriptChannels, which can replace
  // this entry or rehash the map and invalidate `found`.
  const auto receiver = found->second;
  receiver->onMessageReceived(JavascriptMessage{message, callbackId, frameId});
}

}  // namespace quill::webview
