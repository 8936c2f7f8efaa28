#include "plugin/webview_plugin.h"

#include <limits>
#include <memory>
#include <unordered_map>

#include "platform/channel/errors.h"
#include "platform/channel/method_channel.h"
#include "platform/protocol/quill_pane.h"
#include "plugin/arguments.h"
#include "plugin/webkit/webkit_browser.h"

namespace quill::plugin {
namespace {

namespace method = protocol::method;
namespace event = protocol::event;
using channel::Map;
using channel::Value;

// Coordinates outside this range cannot be a place on any screen.
constexpr std::int64_t kMaxCoordinate = 1 << 20;

int coordinateAt(const Arguments& args, int index) {
  const auto v = args.integerAt(index);
  if (v < -kMaxCoordinate || v > kMaxCoordinate)
    args.fail("item " + std::to_string(index) + " is out of range: " + std::to_string(v));
  return static_cast<int>(v);
}

async::Future<Value> done() { return async::Future<Value>::value(Value{}); }

async::Future<Value> afterward(async::Future<void> step) {
  co_await step;
  co_return Value{};
}

class WebViewPlugin {
 public:
  explicit WebViewPlugin(PluginRegistrar& registrar)
      : registrar_(registrar),
        channel_(protocol::kChannel, channel::Side::Plugin, registrar.messenger) {
    channel_.setMethodCallHandler([this](const channel::MethodCall& call) { return handle(call); });
  }

 private:
  using Handler = std::function<async::Future<Value>(const Arguments&)>;

  async::Future<Value> handle(const channel::MethodCall& call) {
    const Arguments args(call.method, call.arguments);
    if (call.method == method::kInit) return init();
    const auto it = handlers_.find(call.method);
    if (it == handlers_.end())
      throw channel::PlatformException(
          "unknown-method", "\"" + call.method + "\" is not a method of " + protocol::kChannel);
    if (!browser_)
      throw channel::PlatformException(
          "no-view", "\"" + call.method + "\" needs the view: call \"init\" first");
    return it->second(args);
  }

  // A second "init" answers the view that is already there: there is one browser per program.
  async::Future<Value> init() {
    if (!browser_) browser_ = createWebKitBrowser(registrar_, pageEvents());
    return async::Future<Value>::value(Value{browser_->textureId()});
  }

  void send(const char* name, Value argument) {
    // A delivery that fails is reported by the future as an unhandled error.
    channel_.invokeMethod(name, std::move(argument));
  }

  PageEvents pageEvents() {
    PageEvents e;
    e.urlChanged = [this](const std::string& url) { send(event::kUrlChanged, url); };
    e.titleChanged = [this](const std::string& title) { send(event::kTitleChanged, title); };
    e.tooltipChanged = [this](const std::string& text) {
      send(event::kTooltip, Map{{"text", text}});
    };
    e.cursorChanged = [this](protocol::CursorType type) {
      send(event::kCursorChanged, Map{{"type", static_cast<int>(type)}});
    };
    e.consoleMessage = [this](const ConsoleMessage& m) {
      send(event::kConsoleMessage,
           Map{{"message", m.message}, {"level", m.level}, {"source", m.source}, {"line", m.line}});
    };
    e.channelMessage = [this](const ChannelPost& p) {
      send(event::kJavascriptChannelMessage, Map{{"channel", p.channel},
                                                 {"message", p.message},
                                                 {"callbackId", p.callbackId},
                                                 {"frameId", p.frameId}});
    };
    return e;
  }

  Handler pointer(PointerAction action) {
    return [this, action](const Arguments& a) {
      a.list(2);
      browser_->pointer(action, coordinateAt(a, 0), coordinateAt(a, 1), protocol::kPrimaryButton);
      return done();
    };
  }

  // [x, y] for the primary button, [x, y, button] for another.
  Handler click(PointerAction action) {
    return [this, action](const Arguments& a) {
      const auto count = a.list(-1).size();
      if (count != 2 && count != 3) a.fail("expected [x, y] or [x, y, button]");
      const auto button = count == 3 ? a.integerAt(2) : protocol::kPrimaryButton;
      if (button < 1 || button > protocol::kMaxButton)
        a.fail("the button must be from 1 to " + std::to_string(protocol::kMaxButton));
      browser_->pointer(action, coordinateAt(a, 0), coordinateAt(a, 1), static_cast<int>(button));
      return done();
    };
  }

  const std::unordered_map<std::string, Handler> handlers_{
      {method::kSetSize,
       [this](const Arguments& a) {
         a.list(3);
         const double ratio = a.doubleAt(0), width = a.doubleAt(1), height = a.doubleAt(2);
         if (!(ratio > 0 && ratio <= 16)) a.fail("the pixel ratio must be in (0, 16]");
         if (!(width >= 0 && width <= kMaxCoordinate && height >= 0 && height <= kMaxCoordinate))
           a.fail("the size must be finite and not negative");
         browser_->setSize(ratio, width, height);
         return done();
       }},
      {method::kSetScrollDelta,
       [this](const Arguments& a) {
         a.list(4);
         browser_->scroll(coordinateAt(a, 0), coordinateAt(a, 1), coordinateAt(a, 2),
                          coordinateAt(a, 3));
         return done();
       }},
      {method::kCursorMove, pointer(PointerAction::Move)},
      {method::kCursorDragging, pointer(PointerAction::Drag)},
      {method::kCursorClickDown, click(PointerAction::Press)},
      {method::kCursorClickUp, click(PointerAction::Release)},
      {method::kSetClientFocus,
       [this](const Arguments& a) {
         a.list(1);
         browser_->setFocused(a.booleanAt(0));
         return done();
       }},
      {method::kLoadUrl,
       [this](const Arguments& a) { return afterward(browser_->loadUrl(a.string())); }},
      {method::kReload,
       [this](const Arguments&) {
         browser_->reload();
         return done();
       }},
      {method::kGoBack,
       [this](const Arguments&) {
         browser_->goBack();
         return done();
       }},
      {method::kGoForward,
       [this](const Arguments&) {
         browser_->goForward();
         return done();
       }},
      {method::kOpenDevTools,
       [this](const Arguments&) {
         browser_->openDevTools();
         return done();
       }},
      {method::kExecuteJavaScript,
       [this](const Arguments& a) {
         a.list(1);
         return afterward(browser_->run(a.stringAt(0)));
       }},
      {method::kEvaluateJavascript,
       [this](const Arguments& a) {
         a.list(1);
         return browser_->evaluate(a.stringAt(0));
       }},
      {method::kSetJavaScriptChannels,
       [this](const Arguments& a) {
         browser_->addScriptChannels(a.strings());
         return done();
       }},
      {method::kSendJavaScriptChannelCallBack,
       [this](const Arguments& a) {
         a.list(4);
         browser_->answerChannelPost(a.booleanAt(0), a.stringAt(1), a.stringAt(2), a.stringAt(3));
         return done();
       }},
      {method::kSetCookie,
       [this](const Arguments& a) {
         a.list(3);
         return afterward(browser_->setCookie(a.stringAt(0), a.stringAt(1), a.stringAt(2)));
       }},
      {method::kDeleteCookie,
       [this](const Arguments& a) {
         a.list(2);
         return afterward(browser_->deleteCookie(a.stringAt(0), a.stringAt(1)));
       }},
      {method::kVisitAllCookies, [this](const Arguments&) { return browser_->allCookies(); }},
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
