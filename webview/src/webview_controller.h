#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/future.h"
#include "platform/async/listener_list.h"
#include "platform/channel/messenger.h"
#include "platform/channel/method_channel.h"
#include "platform/geometry/geometry.h"
#include "platform/protocol/messages.h"
#include "platform/protocol/quill_pane.h"
#include "webview/src/webview_events_listener.h"
#include "webview/src/webview_javascript.h"

namespace quill::webview {

// Thrown by ready() before the first initialize().
class NotInitializedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

using JavascriptChannels = std::vector<std::shared_ptr<JavascriptChannel>>;

// The one object that talks to the native web-view plug-in over the "quill_pane" channel: every
// operation sends exactly one call at once, without waiting for anything, so calls leave in the
// order they are made; each returned future completes with the plug-in's reply. Incoming calls go
// to `listener`, `onToolTip`, `onCursorChanged` and the registered script channels once
// initialize() has succeeded and `listener` is set; before that they are answered with null and
// ignored.
//
// It is also an observable boolean: false until initialize() succeeds, then true for good.
class WebViewController {
 public:
  using ValueListener = async::ListenerList::Listener;
  using ListenerToken = async::ListenerList::Token;

  explicit WebViewController(channel::Messenger& messenger = channel::Messenger::instance());
  WebViewController(const WebViewController&) = delete;
  WebViewController& operator=(const WebViewController&) = delete;

  bool value() const { return value_; }
  // Listeners run synchronously whenever the value changes (see ListenerList for what they may do).
  ListenerToken addListener(ValueListener listener) {
    return valueListeners_.add(std::move(listener));
  }
  void removeListener(ListenerToken token) { valueListeners_.remove(token); }

  // Sends "init"; completes once the view is ready, or fails with whatever made "init" fail.
  async::Future<void> initialize();
  // The future of the latest initialize(). Throws NotInitializedError before the first one.
  async::Future<void> ready() const;

  async::Future<void> loadUrl(const std::string& url);
  // Prepares the connection a later load of `url` takes: its host looked up, its server connected.
  async::Future<void> preconnect(const std::string& url);
  async::Future<void> reload();
  async::Future<void> goBack();
  async::Future<void> goForward();
  async::Future<void> openDevTools();
  async::Future<void> setClientFocus(bool focused);
  async::Future<void> executeJavaScript(const std::string& code);
  async::Future<channel::Value> evaluateJavascript(const std::string& code);
  // Registers each channel under its name (a later one of the same name wins; earlier calls'
  // entries stay), then sends the distinct names in first-seen order.
  async::Future<void> setJavaScriptChannels(const JavascriptChannels& channels);
  async::Future<void> sendJavaScriptChannelCallBack(bool error, const std::string& result,
                                                    const std::string& callbackId,
                                                    const std::string& frameId);
  async::Future<void> setCookie(const std::string& domain, const std::string& name,
                                const std::string& value);
  async::Future<void> deleteCookie(const std::string& domain, const std::string& name);
  async::Future<channel::Value> visitAllCookies();

  std::shared_ptr<WebviewEventsListener> listener;
  std::function<void(const std::string& text)> onToolTip;
  std::function<void(std::int64_t type)> onCursorChanged;

 private:
  friend class WebViewState;
  friend struct WebViewControllerPeer;  // tests and benchmarks

  // Positions are rounded to integers, halves away from zero; a coordinate that no 64-bit integer
  // holds fails the operation, and nothing is sent. `modifiers` are the keyboard modifiers held at
  // the event (protocol::modifier); with none, the message is the plain one.
  async::Future<void> _setSize(double devicePixelRatio, geometry::Size size);
  async::Future<void> _setScrollDelta(geometry::Point position, std::int64_t dx, std::int64_t dy,
                                      protocol::Modifiers modifiers = 0);
  async::Future<void> _cursorMove(geometry::Point position, protocol::Modifiers modifiers = 0);
  async::Future<void> _cursorDragging(geometry::Point position, protocol::Modifiers modifiers = 0);
  // The button as GDK numbers it; the primary one is the plain message.
  async::Future<void> _cursorClickDown(geometry::Point position,
                                       int button = protocol::kPrimaryButton,
                                       protocol::Modifiers modifiers = 0);
  async::Future<void> _cursorClickUp(geometry::Point position,
                                     int button = protocol::kPrimaryButton,
                                     protocol::Modifiers modifiers = 0);

  async::Future<channel::Value> _methodCallhandler(const channel::MethodCall& call);
  void _handleJavascriptChannelMessage(const std::string& channel, const std::string& message,
                                       const std::string& callbackId, const std::string& frameId);
  static std::vector<std::string> _extractJavascriptChannelNames(
      const JavascriptChannels& channels);

  void finishInitialize(async::Completer<void> completer,
                        const async::Future<channel::Value>& reply);
  void dispatch(const channel::MethodCall& call);
  // Sends message M (of protocol/message_table.h) with its argument; a reply other than null
  // fails the future only where it is an error.
  template <class M>
  async::Future<void> send(const typename M::Argument& argument = {});
  // Sends message M and reads its reply as M's reply type.
  template <class M>
  async::Future<typename M::Reply> ask(const typename M::Argument& argument = {});
  // Rounds the position and sends M's argument that `make` builds of the rounded x and y; fails,
  // sending nothing, where it cannot.
  template <class M, class Make>
  async::Future<void> sendAt(geometry::Point position, const Make& make);
  void setValue(bool value);

  std::optional<async::Completer<void>> _creatingCompleter;
  std::int64_t _textureId = 0;
  std::map<std::string, std::shared_ptr<JavascriptChannel>> _javascriptChannels;

  channel::MethodChannel channel_;
  bool value_ = false;
  async::ListenerList valueListeners_;
  // Continuations and the channel handler hold it weakly, so none of them reaches a controller
  // that is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quill::webview
