/*
 * Drives the whole screen against a fake plug-in in virtual time and checks what the user sees,
 * what is sent to the plug-in and in which order. The usual path is to set the plug-in's answers,
 * start the screen, let the loop run idle or advance the clock, then look through the widget tree
 * and the recorded calls. Answers can be held back to stop the start-up at a chosen step. Answers
 * must be set before the loop runs, since the start-up sends its messages from there.
 */
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/my_app.h"
#include "platform/async/virtual_time.h"
#include "platform/channel/errors.h"
#include "tests/webview/fake_plugin.h"
#include "webview/src/webview.h"

namespace quill::app {
namespace {

using namespace std::chrono_literals;
using channel::List;
using channel::Map;
using channel::Value;

// Compared character for character with the second argument of the call that answers a Print
// message.
const char* const kAcknowledgement = "{'code':'200','message':'print succeed!'}";

// What the content area shows: "not init", "spinner" or "surface"; the surface found, if any.
struct Shown {
  // Empty when nothing was found. Unexpected content shows in the text, as in "label Hello" or
  // "spinner and surface", so a comparison with one plain name also proves that the others are
  // absent.
  std::string what;
  webview::WebView* surface = nullptr;
  Gtk::Widget* widget = nullptr;  // the last one found
};

// Walks the tree depth first and adds what it meets to the same Shown. The tests on the type are
// separate, not alternatives, so a widget that matched is still searched for children.
void find(Gtk::Widget& widget, Shown& shown) {
  if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && label->get_visible()) {
    shown.what = label->get_text() == "not init" ? "not init" : "label " + label->get_text();
    shown.widget = label;
  }
  if (auto* spinner = dynamic_cast<Gtk::Spinner*>(&widget); spinner && spinner->get_visible()) {
    shown.what = shown.what.empty() ? "spinner" : shown.what + " and spinner";
    shown.widget = spinner;
  }
  // A surface counts even while hidden, unlike the label and the spinner.
  if (auto* surface = dynamic_cast<webview::WebView*>(&widget); surface) {
    shown.what = shown.what.empty() ? "surface" : shown.what + " and surface";
    shown.surface = surface;
    shown.widget = surface;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (auto* child : container->get_children()) find(*child, shown);
}

// What assistive technologies are told of a widget: its role, its name if any, and "busy".
std::string accessibly(Gtk::Widget* widget) {
  if (!widget) return "nothing";
  // The accessible is borrowed from the widget, whereas the state set below comes with a reference
  // of its own, which has to be released.
  AtkObject* object = gtk_widget_get_accessible(widget->gobj());
  std::string text = atk_role_get_name(atk_object_get_role(object));
  if (const char* name = atk_object_get_name(object); name && *name)
    text += " \"" + std::string(name) + "\"";
  AtkStateSet* states = atk_object_ref_state_set(object);
  if (atk_state_set_contains_state(states, ATK_STATE_BUSY)) text += " busy";
  g_object_unref(states);
  return text;
}

// Gives each test a virtual clock, a fake plug-in that answers "init" and the evaluation, and a
// window. Errors that nobody handles are gathered in unhandled_, so that a test can require none,
// or exactly one.
class ScreenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Gtk::Main::init_gtkmm_internals(); }

  ScreenTest() {
    plugin_.answer("init", 1);
    plugin_.answer("evaluateJavascript", "abc:test");
    previousReporter_ = async::setUnhandledErrorReporter(
        [this](std::string_view e) { unhandled_.emplace_back(e); });
  }
  // The reporter installed above writes into this fixture, so it must be replaced before the
  // members go.
  ~ScreenTest() override { async::setUnhandledErrorReporter(std::move(previousReporter_)); }

  // Places the screen in a 400 × 700 window, as main does.
  void start() {
    // Creating the state is enough to begin the start-up; some tests below never put the screen in
    // a window.
    screen_ = MyApp().createState();
    window_.set_default_size(400, 700);
    window_.add(*screen_);
    screen_->show();
    window_.show();
  }

  Shown shown() {
    Shown s;
    find(*screen_, s);
    return s;
  }

  // The start-up messages received so far, without the surface's own (size, focus, pointer).
  std::vector<std::string> startUpCalls() const {
    static const std::vector<std::string> startUp = {
        "init",   "setJavaScriptChannels", "executeJavaScript", "evaluateJavascript", "preconnect",
        "loadUrl"};
    std::vector<std::string> names;
    for (const auto& call : plugin_.calls())
      if (std::find(startUp.begin(), startUp.end(), call.method) != startUp.end())
        names.push_back(call.method);
    return names;
  }

  // The latest call wins, which matters where a method is called repeatedly, as in the Print
  // cases. Empty if the method was never called.
  std::optional<channel::MethodCall> lastCall(const std::string& method) const {
    std::optional<channel::MethodCall> found;
    for (const auto& call : plugin_.calls())
      if (call.method == method) found = call;
    return found;
  }

  // Answers `method` only when the test completes the returned completer.
  async::Completer<Value> hold(const std::string& method) {
    // The handler's copy and the returned one share a single result, so completing the latter
    // answers the call, even one already waiting.
    async::Completer<Value> answer;
    plugin_.on(method, [answer](const channel::MethodCall&) { return answer.future(); });
    return answer;
  }

  // The order counts: the clock comes first so that whatever is built later runs on it, and the
  // screen comes last so that it is destroyed before the window and the plug-in it uses.
  async::VirtualTime time_;
  webview::FakePlugin plugin_;
  std::vector<std::string> unhandled_;
  async::UnhandledErrorReporter previousReporter_;
  Gtk::Window window_;
  std::unique_ptr<MyAppState> screen_;
};

TEST_F(ScreenTest, GoesFromNotInitToTheSpinnerToTheSurfaceTenSecondsAfterTheSpinner) {
  // The evaluation stays unanswered: the load must not wait for it.
  auto evaluation = hold("evaluateJavascript");
  auto load = hold("loadUrl");
  start();
  // The loop has not run yet, so this is the first state, before "init" is answered.
  EXPECT_EQ(shown().what, "not init");
  EXPECT_EQ(screen_->addressText(), kStartUrl);

  // Runs what is ready without moving the clock, so the start-up stops at its ten-second wait.
  time_.runUntilIdle();
  EXPECT_EQ(startUpCalls(),
            (std::vector<std::string>{"init", "setJavaScriptChannels", "executeJavaScript",
                                      "evaluateJavascript", "preconnect"}));
  EXPECT_EQ(lastCall("setJavaScriptChannels")->arguments, Value(List{"Print"}));
  EXPECT_EQ(lastCall("executeJavaScript")->arguments,
            Value(List{"function abc(e){return 'abc:'+ e}"}));
  EXPECT_EQ(lastCall("evaluateJavascript")->arguments, Value(List{"abc('test')"}));
  EXPECT_EQ(lastCall("preconnect")->arguments, Value(kStartUrl)) << "during the wait";
  EXPECT_EQ(shown().what, "spinner");

  // 9999 ms and then 1 ms make exactly the ten seconds: the load may come neither earlier nor
  // later.
  time_.advance(9999ms);
  EXPECT_FALSE(lastCall("loadUrl"));
  time_.advance(1ms);
  ASSERT_TRUE(lastCall("loadUrl"));
  EXPECT_EQ(lastCall("loadUrl")->arguments, Value(kStartUrl));
  EXPECT_EQ(shown().what, "spinner") << "until the plug-in has answered the load";

  load.complete({});
  time_.runUntilIdle();
  EXPECT_EQ(shown().what, "surface");
  // The five messages seen before the wait, plus "loadUrl".
  EXPECT_EQ(startUpCalls().size(), 6u);

  // The evaluation is answered only now, after the surface is up, and its result must still be
  // printed.
  testing::internal::CaptureStdout();
  evaluation.complete(Value("abc:test"));
  time_.runUntilIdle();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "abc:test\n");
  EXPECT_TRUE(unhandled_.empty());
}

TEST_F(ScreenTest, EachPhaseSaysWhatItIsToAssistiveTechnologies) {
  auto load = hold("loadUrl");
  start();
  EXPECT_EQ(accessibly(shown().widget), "label \"not init\"");
  time_.runUntilIdle();
  EXPECT_EQ(accessibly(shown().widget), "animation \"Loading\" busy");
  time_.advance(10s);
  load.complete({});
  time_.runUntilIdle();
  EXPECT_EQ(shown().what, "surface");
  // It holds the page's accessible once the plug-in has one for its frames (no frames here).
  EXPECT_EQ(accessibly(shown().widget), "filler");
}

TEST_F(ScreenTest, EachStartUpMessageWaitsForTheAnswerToThePreviousOne) {
  const std::vector<std::string> order = {"init", "setJavaScriptChannels", "executeJavaScript",
                                          "evaluateJavascript"};
  // Stops one short of the end, since each case needs a successor. With held = 1 the plug-in has
  // received "init" and "setJavaScriptChannels"; once the second is answered, call number 2,
  // counted from 0, must be "executeJavaScript".
  for (std::size_t held = 0; held + 1 < order.size(); ++held) {
    SCOPED_TRACE(order[held]);
    webview::FakePlugin plugin;  // replaces the fixture's handler for this case
    plugin.answer("init", 1);
    async::Completer<Value> answer;
    // When "init" is the held step, this takes the place of the answer set just above.
    plugin.on(order[held], [answer](const channel::MethodCall&) { return answer.future(); });
    auto screen = MyApp().createState();
    time_.runUntilIdle();
    std::vector<std::string> sent;
    for (const auto& call : plugin.calls()) sent.push_back(call.method);
    EXPECT_EQ(sent, std::vector<std::string>(order.begin(), order.begin() + held + 1));
    answer.complete({});
    time_.runUntilIdle();
    ASSERT_GT(plugin.calls().size(), held + 1);
    EXPECT_EQ(plugin.calls()[held + 1].method, order[held + 1]) << "follows the answer";
  }
}

// A screen that goes in the middle of its start-up sends nothing more and touches nothing of itself
// when the step it waited for ends.
TEST_F(ScreenTest, AScreenThatGoesDuringStartUpStopsThere) {
  // "the ten seconds" is not a method: nothing is held under that name, and the screen is left in
  // its timed wait.
  const std::vector<std::string> order = {"init", "setJavaScriptChannels", "executeJavaScript",
                                          "the ten seconds", "loadUrl"};
  for (std::size_t step = 0; step < order.size(); ++step) {
    SCOPED_TRACE(order[step]);
    webview::FakePlugin plugin;  // replaces the fixture's handler for this case
    plugin.answer("init", 1);
    async::Completer<Value> answer;
    plugin.on(order[step], [answer](const channel::MethodCall&) { return answer.future(); });
    auto screen = MyApp().createState();
    time_.runUntilIdle();
    // Calls beyond this count were sent after the screen had gone.
    const auto sent = plugin.calls().size();
    screen.reset();
    answer.complete({});
    // Goes well past the ten-second wait, so a timer left running would fire here.
    time_.advance(60s);
    std::vector<std::string> after;
    for (std::size_t i = sent; i < plugin.calls().size(); ++i)
      after.push_back(plugin.calls()[i].method);
    EXPECT_EQ(after, std::vector<std::string>{});
  }
}

TEST_F(ScreenTest, AnInitErrorKeepsNotInitAndSendsNothingMore) {
  plugin_.fail("init", channel::PlatformException("no-view", "cannot create the view"));
  start();
  time_.advance(60s);
  EXPECT_EQ(startUpCalls(), std::vector<std::string>{"init"});
  // Counts every call, including the surface's own, which startUpCalls() leaves out.
  EXPECT_EQ(plugin_.calls().size(), 1u);
  EXPECT_EQ(shown().what, "not init");
  ASSERT_EQ(unhandled_.size(), 1u);
  EXPECT_NE(unhandled_[0].find("cannot create the view"), std::string::npos) << unhandled_[0];
}

TEST_F(ScreenTest, PrintWritesTheMessageAndAcknowledgesItWithItsIds) {
  start();
  time_.runUntilIdle();
  struct Case {
    std::string message;
    std::string line;
  };
  // In the last case escape, carriage return and line feed become \x1b, \x0d and \x0a, and the one
  // real newline is the one that ends the printed line. Accented and Chinese text passes
  // unchanged.
  const Case cases[] = {
      {"hello", "hello\n"},
      {"héllo ✓ 你好", "héllo ✓ 你好\n"},
      {"", "\n"},
      // A page cannot drive the terminal: control characters are written as escapes.
      {"a\x1b[2J\rb\n", "a\\x1b[2J\\x0db\\x0a\n"},
  };
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The ids differ in each case, "cb1" with "frame-7", then "cb2" with "frame-14", so ids kept
    // from an earlier message or swapped would not match.
    const std::string callbackId = "cb" + std::to_string(++id);
    const std::string frameId = "frame-" + std::to_string(id * 7);
    testing::internal::CaptureStdout();
    auto reply = plugin_.send("javascriptChannelMessage", Map{{"channel", "Print"},
                                                              {"message", c.message},
                                                              {"callbackId", callbackId},
                                                              {"frameId", frameId}});
    time_.runUntilIdle();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    ASSERT_TRUE(reply.isComplete());
    // The event itself is answered with null; the acknowledgement goes separately, as a call with
    // false for its error flag.
    EXPECT_EQ(reply.get(), Value());
    ASSERT_TRUE(lastCall("sendJavaScriptChannelCallBack"));
    EXPECT_EQ(lastCall("sendJavaScriptChannelCallBack")->arguments,
              Value(List{false, kAcknowledgement, callbackId, frameId}));
  }
}

TEST_F(ScreenTest, ATitleRebuildsTheScreenAndAnAddressChangesOnlyTheAddressText) {
  // Holding this answer keeps the start-up between "init" and the spinner, where a rebuild can be
  // told from an address change.
  auto channels = hold("setJavaScriptChannels");
  start();
  time_.runUntilIdle();  // initialised, listener installed, waiting on the channels

  plugin_.send("onUrlChangedEvent", "https://app.quill.example/fr/other");
  time_.runUntilIdle();
  EXPECT_EQ(screen_->addressText(), "https://app.quill.example/fr/other");
  EXPECT_EQ(shown().what, "not init") << "an address change rebuilds nothing";

  plugin_.send("onTitleChangedEvent", "Connexion");
  time_.runUntilIdle();
  EXPECT_EQ(screen_->pageTitle(), "Connexion");
  const Shown early = shown();
  EXPECT_EQ(early.what, "surface") << "the rebuild shows the initialised controller";

  channels.complete({});
  time_.runUntilIdle();
  EXPECT_EQ(shown().what, "spinner");
  time_.advance(10s);
  const Shown browsing = shown();
  ASSERT_EQ(browsing.what, "surface");

  plugin_.send("onTitleChangedEvent", "Accueil");
  time_.runUntilIdle();
  EXPECT_EQ(screen_->pageTitle(), "Accueil");
  // Compares pointers: a surface built anew would differ even though the screen looked the same.
  EXPECT_EQ(shown().surface, browsing.surface) << "later titles rebuild around the same surface";
  EXPECT_TRUE(unhandled_.empty());
}

}  // namespace
}  // namespace quill::app
