/*
 * Runs the start-up of the screen as a coroutine and keeps one child widget in step with its
 * fields. Each awaited step is followed by a look at the screen's lifetime token, and field
 * changes that affect the view go through setState, which calls build. Events from the page come
 * back through the controller's listener and the Print channel.
 */
#include "app/my_app.h"

#include <gtkmm/label.h>

#include <chrono>
#include <iostream>

#include "app/busy_spinner.h"
#include "app/text_form.h"
#include "platform/log/startup_trace.h"
#include "platform/text/console_line.h"
#include "webview/src/webview.h"

namespace quill::app {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPrintChannel = "Print";
constexpr const char* kPageScript = "function abc(e){return 'abc:'+ e}";
constexpr const char* kStartupEvaluation = "abc('test')";
constexpr auto kWaitBeforeLoading = 10s;
constexpr const char* kPrintAcknowledgement = "{'code':'200','message':'print succeed!'}";

}  // namespace

std::unique_ptr<MyAppState> MyApp::createState() const {
  auto state = std::make_unique<MyAppState>();
  // The sequence is started first, so build describes whatever it has set up to its first wait.
  state->initState();
  state->build();
  return state;
}

MyAppState::MyAppState()
    : _webController(std::make_shared<webview::WebViewController>()),
      _addressController(Gtk::EntryBuffer::create()) {
  // The window itself is transparent; the screen paints the theme's background behind its content.
  column_.get_style_context()->add_class("background");
  column_.show();
  add(column_);
}

MyAppState::~MyAppState() = default;

void MyAppState::initState() { initPlatformState(); }

async::Future<void> MyAppState::initPlatformState() {
  // Every step resumes later; the screen may have gone meanwhile, and then nothing more is done.
  const std::weak_ptr<bool> attached = attached_;
  _addressController->set_text(kStartUrl);
  co_await _webController->initialize();
  // The weak pointer lives in the coroutine's own frame, so it can be read after the screen is
  // gone; going on would use members that no longer exist.
  if (attached.expired()) co_return;

  auto listener = std::make_shared<webview::WebviewEventsListener>();
  listener->onTitleChanged = [this](const std::string& title) { onTitleChanged(title); };
  listener->onUrlChanged = [this](const std::string& url) { onUrlChanged(url); };
  _webController->listener = listener;

  const webview::JavascriptChannels channels = {std::make_shared<webview::JavascriptChannel>(
      kPrintChannel, [this](const webview::JavascriptMessage& m) { onPrint(m); })};
  co_await _webController->setJavaScriptChannels(channels);
  if (attached.expired()) co_return;
  // The definition is awaited because the evaluation below calls abc: with 'test' it gives
  // 'abc:test', which is what the console line shows.
  co_await _webController->executeJavaScript(kPageScript);
  if (attached.expired()) co_return;
  // Not waited for; a failed evaluation is reported as unhandled.
  _webController->evaluateJavascript(kStartupEvaluation)
      .then([](const async::Future<channel::Value>& result) {
        text::writeConsoleLine(textForm(result.get()));
      });

  // The wait is the time to look up the start address's host and connect to it; not waited for,
  // and a failure is reported as unhandled.
  _webController->preconnect(kStartUrl);

  // Set before the delay, so that the spinner stands through the wait and until loadUrl has
  // finished.
  setState([this] { _loading = true; });
  log::markStartup("page scripts set up");
  co_await async::delay(kWaitBeforeLoading);
  if (attached.expired()) co_return;
  log::markStartup("loading the start address");
  co_await _webController->loadUrl(kStartUrl);
  if (attached.expired()) co_return;
  setState([this] { _loading = false; });
}

void MyAppState::setState(const std::function<void()>& change) {
  change();
  build();
}

void MyAppState::build() {
  // Loading comes first: an initialised controller still gives the spinner while _loading is true.
  const Content wanted = _loading                  ? Content::Spinner
                         : _webController->value() ? Content::Surface
                                                   : Content::NotInit;
  // A new title also ends up here; without this return it would replace the web view with a new
  // one.
  if (wanted == shown_) return;
  // The old widget leaves the column before the assignment to content_ below destroys it.
  if (content_) column_.remove(*content_);
  switch (wanted) {
    case Content::Spinner: {
      auto spinner = std::make_unique<BusySpinner>();
      spinner->start();
      spinner->set_halign(Gtk::ALIGN_CENTER);
      spinner->set_valign(Gtk::ALIGN_CENTER);
      content_ = std::move(spinner);
      break;
    }
    case Content::Surface:
      content_ = std::make_unique<webview::WebView>(_webController);
      content_->set_hexpand(true);
      content_->set_vexpand(true);
      break;
    // None is only the starting value of shown_, so that the first build finds a difference; it is
    // not computed as wanted.
    case Content::NotInit:
    case Content::None:
      content_ = std::make_unique<Gtk::Label>("not init");
      content_->set_halign(Gtk::ALIGN_CENTER);
      content_->set_valign(Gtk::ALIGN_CENTER);
      break;
  }
  column_.pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);
  content_->show();
  shown_ = wanted;
}

void MyAppState::onTitleChanged(const std::string& title) {
  setState([&] { _pageTitle = title; });
}

// The entry buffer is not something build reads, so no setState is needed.
void MyAppState::onUrlChanged(const std::string& url) { _addressController->set_text(url); }

// The acknowledgement carries the message's own callbackId and frameId, which tie it to the call
// it answers.
void MyAppState::onPrint(const webview::JavascriptMessage& message) {
  text::writeConsoleLine(message.message);
  // Not waited for; a failed acknowledgement is reported as unhandled.
  _webController->sendJavaScriptChannelCallBack(false, kPrintAcknowledgement, message.callbackId,
                                                message.frameId);
}

}  // namespace quill::app
