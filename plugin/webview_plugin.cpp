/*
 * Turns each method call that arrives on the channel into an operation on one off-screen browser,
 * and the browser's page events into messages sent the other way. A call is looked up by name in a
 * table whose entries decode the arguments, run the operation and encode its outcome as a channel
 * value. The browser exists only once "init" has been answered, and the other methods are refused
 * until then. The table, the channel and the event callbacks hold the plug-in's address, so the
 * object must stay where it was built.
 */
#include "plugin/webview_plugin.h"

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "platform/channel/method_channel.h"
#include "platform/log/startup_trace.h"
#include "platform/protocol/argument_reader.h"
#include "platform/protocol/error_code.h"
#include "platform/protocol/message_table.h"
#include "plugin/webkit/webkit_browser.h"

namespace quill::plugin {
namespace {

namespace method = protocol::method;
namespace event = protocol::event;
using channel::Value;
using protocol::ArgumentReader;

async::Future<Value> done() { return async::Future<Value>::value(Value{}); }

// Makes the null reply wait for the step. An error in the step leaves through the co_await and
// fails the reply, so the caller does not get null for an operation that failed.
async::Future<Value> afterward(async::Future<void> step) {
  co_await step;
  co_return Value{};
}

// A typed reply as it goes on the channel.
template <class Reply>
async::Future<Value> encoded(async::Future<Reply> reply) {
  const Reply r = co_await reply;
  co_return r.toValue();
}

// The browser evaluates to a bare value, while the table needs a future of the method's own reply
// type; this wrapper is what lets EvaluateJavascript go through the typed branch of on().
async::Future<protocol::ScriptResult> asScriptResult(async::Future<Value> result) {
  Value value = co_await result;
  co_return protocol::ScriptResult{std::move(value)};
}

int pixels(std::int64_t coordinate) { return static_cast<int>(coordinate); }  // range-checked

class WebViewPlugin {
 public:
  explicit WebViewPlugin(PluginRegistrar& registrar)
      : registrar_(registrar),
        channel_(protocol::kChannel, channel::Side::Plugin, registrar.messenger) {
    // Set in the constructor's body, when the members are already built, so a call that arrives
    // finds the handler table complete.
    channel_.setMethodCallHandler([this](const channel::MethodCall& call) { return handle(call); });
  }

 private:
  using Handler = std::function<async::Future<Value>(const ArgumentReader&)>;

  async::Future<Value> handle(const channel::MethodCall& call) {
    // Answered ahead of the table because it is the one method that must work while browser_ is
    // still null.
    if (call.method == method::Init::kName) return init();
    const auto it = handlers_.find(call.method);
    // The name is checked before the view, so a misspelt method sent before "init" gives
    // UnknownMethod rather than NoView.
    if (it == handlers_.end())
      throw protocol::failure(protocol::ErrorCode::UnknownMethod,
                              "\"" + call.method + "\" is not a method of " + protocol::kChannel);
    // The handlers dereference browser_ without a check of their own; this test is what they rely
    // on.
    if (!browser_)
      throw protocol::failure(protocol::ErrorCode::NoView,
                              "\"" + call.method + "\" needs the view: call \"init\" first");
    // Arguments are decoded inside this call, so a malformed one throws out of handle() just as
    // the refusals above do, not through a future.
    return it->second(ArgumentReader(call.method, call.arguments));
  }

  // A second "init" answers the view that is already there: there is one browser per program.
  async::Future<Value> init() {
    log::markStartup("\"init\" received");
    // If the creation throws, browser_ stays null and a later "init" tries again.
    if (!browser_) browser_ = createWebKitBrowser(registrar_, pageEvents());
    return async::Future<Value>::value(method::Init::Reply{browser_->textureId()}.toValue());
  }

  // E cannot be deduced and must be named by the caller; that lets callers pass a braced list,
  // which initialises E's argument type.
  template <class E>
  void send(const typename E::Argument& argument) {
    // A delivery that fails is reported by the future as an unhandled error.
    channel_.invokeMethod(E::kName, argument.toValue());
  }

  PageEvents pageEvents() {
    PageEvents e;
    e.urlChanged = [this](const std::string& url) { send<event::UrlChanged>({url}); };
    e.titleChanged = [this](const std::string& title) { send<event::TitleChanged>({title}); };
    e.tooltipChanged = [this](const std::string& text) { send<event::Tooltip>({text}); };
    // The cursor travels as the enumerator's number, so renumbering CursorType changes what the
    // program receives.
    e.cursorChanged = [this](protocol::CursorType type) {
      send<event::CursorChanged>({static_cast<std::int64_t>(type)});
    };
    e.consoleMessage = [this](const ConsoleMessage& m) { send<event::ConsoleMessage>(m); };
    e.channelMessage = [this](const ChannelPost& p) { send<event::JavascriptChannelMessage>(p); };
    return e;
  }

  // Method M's handler: `run` takes M's argument (nothing where M has none) and gives what M
  // replies: nothing or a Future<void> where M replies null, else a future of M's reply type.
  template <class M, class Run>
  static std::pair<const std::string, Handler> on(Run run) {
    return {M::kName, [run = std::move(run)](const ArgumentReader& in) -> async::Future<Value> {
              // The branch is chosen at compile time because a method without an argument has a
              // `run` that takes none. Otherwise the decoded argument is a temporary that ends
              // when `run` returns.
              const auto call = [&] {
                if constexpr (std::is_same_v<typename M::Argument, protocol::NoArgument>)
                  return run();
                else
                  return run(M::Argument::fromValue(in));
              };
              using Result = decltype(call());
              // Chooses how the outcome becomes a reply. GoBack's lambda returns void, so null is
              // answered as soon as it returns; EvaluateJavascript's returns a future of
              // ScriptResult, so the reply waits and is encoded. A handler whose result does not
              // fit its method fails to compile.
              if constexpr (!std::is_same_v<typename M::Reply, protocol::NoReply>) {
                static_assert(std::is_same_v<Result, async::Future<typename M::Reply>>);
                return encoded(call());
              } else if constexpr (std::is_void_v<Result>) {
                call();
                return done();
              } else {
                static_assert(std::is_same_v<Result, async::Future<void>>);
                return afterward(call());
              }
            }};
  }

  // For movements, whose message gives no button here: the primary one is passed for both Move and
  // Drag.
  template <class M>
  std::pair<const std::string, Handler> pointer(PointerAction action) {
    return on<M>([this, action](const protocol::PointerAt& at) {
      browser_->pointer(action, pixels(at.x), pixels(at.y), protocol::kPrimaryButton, at.modifiers);
    });
  }

  // Differs from pointer() in that the button comes from the message.
  template <class M>
  std::pair<const std::string, Handler> click(PointerAction action) {
    return on<M>([this, action](const protocol::Click& c) {
      browser_->pointer(action, pixels(c.x), pixels(c.y), c.button, c.modifiers);
    });
  }

  // Built before browser_, which is declared further down; the lambdas only store `this` and read
  // browser_ when a call runs them.
  const std::unordered_map<std::string, Handler> handlers_{
      on<method::SetSize>([this](const protocol::SetSize& s) {
        browser_->setSize(s.devicePixelRatio, s.width, s.height);
      }),
      on<method::SetScrollDelta>([this](const protocol::ScrollDelta& d) {
        browser_->scroll(pixels(d.x), pixels(d.y), pixels(d.dx), pixels(d.dy), d.modifiers);
      }),
      pointer<method::CursorMove>(PointerAction::Move),
      pointer<method::CursorDragging>(PointerAction::Drag),
      click<method::CursorClickDown>(PointerAction::Press),
      click<method::CursorClickUp>(PointerAction::Release),
      on<method::SetClientFocus>(
          [this](const protocol::ClientFocus& f) { browser_->setFocused(f.focused); }),
      on<method::LoadUrl>([this](const protocol::Url& u) { return browser_->loadUrl(u.url); }),
      on<method::Preconnect>([this](const protocol::Url& u) { browser_->preconnect(u.url); }),
      on<method::Reload>([this] { browser_->reload(); }),
      on<method::GoBack>([this] { browser_->goBack(); }),
      on<method::GoForward>([this] { browser_->goForward(); }),
      on<method::OpenDevTools>([this] { browser_->openDevTools(); }),
      on<method::ExecuteJavaScript>(
          [this](const protocol::Script& s) { return browser_->run(s.code); }),
      on<method::EvaluateJavascript>(
          [this](const protocol::Script& s) { return asScriptResult(browser_->evaluate(s.code)); }),
      on<method::SetJavaScriptChannels>(
          [this](const protocol::ChannelNames& n) { browser_->addScriptChannels(n.names); }),
      on<method::SendJavaScriptChannelCallBack>([this](const protocol::ChannelCallBack& c) {
        browser_->answerChannelPost(c.error, c.result, c.callbackId, c.frameId);
      }),
      on<method::SetCookie>([this](const protocol::SetCookie& c) {
        return browser_->setCookie(c.domain, c.name, c.value);
      }),
      on<method::DeleteCookie>([this](const protocol::DeleteCookie& c) {
        return browser_->deleteCookie(c.domain, c.name);
      }),
      on<method::VisitAllCookies>([this] { return browser_->allCookies(); }),
  };

  // A copy, because "init" uses it after registerWebViewPlugin has returned.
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
