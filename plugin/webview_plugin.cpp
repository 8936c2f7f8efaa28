#include "plugin/webview_plugin.h"

#include <memory>
#include <unordered_map>

#include "platform/channel/errors.h"
#include "platform/channel/method_channel.h"
#include "platform/log/startup_trace.h"
#include "platform/protocol/argument_reader.h"
#include "platform/protocol/messages.h"
#include "platform/protocol/quill_pane.h"
#include "plugin/webkit/webkit_browser.h"

namespace quill::plugin {
namespace {

namespace method = protocol::method;
namespace event = protocol::event;
using channel::Value;
using protocol::ArgumentReader;

async::Future<Value> done() { return async::Future<Value>::value(Value{}); }

async::Future<Value> afterward(async::Future<void> step) {
  co_await step;
  co_return Value{};
}

int pixels(std::int64_t coordinate) { return static_cast<int>(coordinate); }  // range-checked

class WebViewPlugin {
 public:
  explicit WebViewPlugin(PluginRegistrar& registrar)
      : registrar_(registrar),
        channel_(protocol::kChannel, channel::Side::Plugin, registrar.messenger) {
    channel_.setMethodCallHandler([this](const channel::MethodCall& call) { return handle(call); });
  }

 private:
  using Handler = std::function<async::Future<Value>(const ArgumentReader&)>;

  async::Future<Value> handle(const channel::MethodCall& call) {
    if (call.method == method::kInit) return init();
    const auto it = handlers_.find(call.method);
    if (it == handlers_.end())
      throw channel::PlatformException(
          "unknown-method", "\"" + call.method + "\" is not a method of " + protocol::kChannel);
    if (!browser_)
      throw channel::PlatformException(
          "no-view", "\"" + call.method + "\" needs the view: call \"init\" first");
    return it->second(ArgumentReader(call.method, call.arguments));
  }

  // A second "init" answers the view that is already there: there is one browser per program.
  async::Future<Value> init() {
    log::markStartup("\"init\" received");
    if (!browser_) browser_ = createWebKitBrowser(registrar_, pageEvents());
    return async::Future<Value>::value(protocol::InitReply{browser_->textureId()}.toValue());
  }

  template <class Message>
  void send(const char* name, const Message& message) {
    // A delivery that fails is reported by the future as an unhandled error.
    channel_.invokeMethod(name, message.toValue());
  }

  PageEvents pageEvents() {
    PageEvents e;
    e.urlChanged = [this](const std::string& url) { send(event::kUrlChanged, protocol::Url{url}); };
    e.titleChanged = [this](const std::string& title) {
      send(event::kTitleChanged, protocol::Title{title});
    };
    e.tooltipChanged = [this](const std::string& text) {
      send(event::kTooltip, protocol::Tooltip{text});
    };
    e.cursorChanged = [this](protocol::CursorType type) {
      send(event::kCursorChanged, protocol::CursorChanged{static_cast<std::int64_t>(type)});
    };
    e.consoleMessage = [this](const ConsoleMessage& m) { send(event::kConsoleMessage, m); };
    e.channelMessage = [this](const ChannelPost& p) { send(event::kJavascriptChannelMessage, p); };
    return e;
  }

  // A handler that reads the call's argument as a Message and hands it to `run`.
  template <class Message>
  static Handler reading(std::function<async::Future<Value>(const Message&)> run) {
    return [run = std::move(run)](const ArgumentReader& in) { return run(Message::fromValue(in)); };
  }

  // A handler for a method without an argument.
  static Handler plain(std::function<void()> run) {
    return [run = std::move(run)](const ArgumentReader&) {
      run();
      return done();
    };
  }

  Handler pointer(PointerAction action) {
    return reading<protocol::PointerAt>([this, action](const protocol::PointerAt& at) {
      browser_->pointer(action, pixels(at.x), pixels(at.y), protocol::kPrimaryButton, at.modifiers);
      return done();
    });
  }

  Handler click(PointerAction action) {
    return reading<protocol::Click>([this, action](const protocol::Click& c) {
      browser_->pointer(action, pixels(c.x), pixels(c.y), c.button, c.modifiers);
      return done();
    });
  }

  const std::unordered_map<std::string, Handler> handlers_{
      {method::kSetSize, reading<protocol::SetSize>([this](const protocol::SetSize& s) {
         browser_->setSize(s.devicePixelRatio, s.width, s.height);
         return done();
       })},
      {method::kSetScrollDelta,
       reading<protocol::ScrollDelta>([this](const protocol::ScrollDelta& d) {
         browser_->scroll(pixels(d.x), pixels(d.y), pixels(d.dx), pixels(d.dy), d.modifiers);
         return done();
       })},
      {method::kCursorMove, pointer(PointerAction::Move)},
      {method::kCursorDragging, pointer(PointerAction::Drag)},
      {method::kCursorClickDown, click(PointerAction::Press)},
      {method::kCursorClickUp, click(PointerAction::Release)},
      {method::kSetClientFocus,
       reading<protocol::ClientFocus>([this](const protocol::ClientFocus& f) {
         browser_->setFocused(f.focused);
         return done();
       })},
      {method::kLoadUrl, reading<protocol::Url>([this](const protocol::Url& u) {
         return afterward(browser_->loadUrl(u.url));
       })},
      {method::kPreconnect, reading<protocol::Url>([this](const protocol::Url& u) {
         browser_->preconnect(u.url);
         return done();
       })},
      {method::kReload, plain([this] { browser_->reload(); })},
      {method::kGoBack, plain([this] { browser_->goBack(); })},
      {method::kGoForward, plain([this] { browser_->goForward(); })},
      {method::kOpenDevTools, plain([this] { browser_->openDevTools(); })},
      {method::kExecuteJavaScript, reading<protocol::Script>([this](const protocol::Script& s) {
         return afterward(browser_->run(s.code));
       })},
      {method::kEvaluateJavascript, reading<protocol::Script>([this](const protocol::Script& s) {
         return browser_->evaluate(s.code);
       })},
      {method::kSetJavaScriptChannels,
       reading<protocol::ChannelNames>([this](const protocol::ChannelNames& n) {
         browser_->addScriptChannels(n.names);
         return done();
       })},
      {method::kSendJavaScriptChannelCallBack,
       reading<protocol::ChannelCallBack>([this](const protocol::ChannelCallBack& c) {
         browser_->answerChannelPost(c.error, c.result, c.callbackId, c.frameId);
         return done();
       })},
      {method::kSetCookie, reading<protocol::SetCookie>([this](const protocol::SetCookie& c) {
         return afterward(browser_->setCookie(c.domain, c.name, c.value));
       })},
      {method::kDeleteCookie,
       reading<protocol::DeleteCookie>([this](const protocol::DeleteCookie& c) {
         return afterward(browser_->deleteCookie(c.domain, c.name));
       })},
      {method::kVisitAllCookies, [this](const ArgumentReader&) { return browser_->allCookies(); }},
  };

  PluginRegistrar registrar_;
  channel::MethodChannel channel_;
  std::unique_ptr<Browser> browser_;
};

}  // namespace

void registerWebViewPlugin(PluginRegistrar& registrar) {
  // The plug-in, like the program's channel, lives until the process ends; releasing it keeps the
  // engine from being torn down during static destruction.
  std::make_unique<WebViewPlugin>(registrar).release();
}

}  // namespace quill::plugin
