/*
 * Tests the web-view controller from both ends of a real message channel: what its operations
 * send, and what it does with replies and incoming calls. A fake plug-in on the same messenger
 * records calls and answers as a test scripts it. Nothing is delivered until the loop runs, so
 * tests act, call run() and then look at futures, recorded calls and logs. The fixture also
 * collects errors that nobody waited for, so a test can tell a failure handed to its caller from
 * one reported as unhandled.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/virtual_time.h"
#include "platform/protocol/quill_pane.h"
#include "tests/webview/controller_peer.h"
#include "tests/webview/fake_plugin.h"
#include "webview/src/webview_controller.h"

namespace quill::webview {
namespace {

using async::Future;
using channel::List;
using channel::Map;
using channel::MethodCall;
using channel::MissingPluginException;
using channel::PlatformException;
using channel::Value;
using Peer = WebViewControllerPeer;
namespace event = protocol::event;
namespace modifier = protocol::modifier;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The error a settled future failed with, as the program would print it.
template <class T>
std::string errorText(const Future<T>& f) {
  return f.hasError() ? async::describeError(f.error()) : "(no error)";
}

// Rethrows the stored error to learn its type, so an error derived from E counts too. A future
// without an error gives false.
template <class E, class T>
bool failsWith(const Future<T>& f) {
  if (!f.hasError()) return false;
  try {
    std::rethrow_exception(f.error());
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

// A real channel on a messenger of its own, with the fake plug-in on the far side. Errors nobody
// waits for are collected instead of printed.
struct ControllerTest : testing::Test {
  // Declared first because the plug-in and the controller are built on it; members are destroyed
  // in reverse order, so it also outlives them.
  channel::Messenger messenger;
  FakePlugin plugin{messenger};
  WebViewController controller{messenger};
  std::vector<std::string> unhandled;
  async::UnhandledErrorReporter previousReporter;

  void SetUp() override {
    // The reporter is global and captures this fixture, so TearDown() must put the earlier one
    // back before the fixture goes.
    previousReporter = async::setUnhandledErrorReporter(
        [this](std::string_view text) { unhandled.emplace_back(text); });
  }
  void TearDown() override {
    // Runs while our reporter is still set, so that errors from work left in the queue are
    // collected here and do not reach the earlier reporter.
    run();
    async::setUnhandledErrorReporter(previousReporter);
  }

  static void run() { async::runLoopUntilIdle(); }

  // Initialises against a plug-in that answers "init" with `textureId`; forgets that call.
  void initialize(Value textureId = 7) {
    plugin.answer(protocol::method::kInit, textureId);
    auto done = controller.initialize();
    run();
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_TRUE(done.isComplete() && !done.hasError()) << errorText(done);
    // Tests compare the recorded calls with an exact list, so "init" must not be among them.
    plugin.takeCalls();
  }

  // Sends an incoming call from the plug-in and returns its settled reply.
  Future<Value> incoming(const std::string& method, Value argument) {
    auto reply = plugin.send(method, std::move(argument));
    // The empty continuation counts as somebody waiting, so an error reply stays out of
    // `unhandled` and is left for the test to examine.
    reply.then([](const Future<Value>&) {});
    run();
    return reply;
  }
};

// --- Outgoing messages --------------------------------------------------------------------------

struct OutgoingCase {
  // Also the last part of the GoogleTest name, so it must be unique in its suite and made of
  // letters, digits or underscores.
  const char* name;
  std::function<void(WebViewController&)> operation;
  MethodCall expected;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const OutgoingCase& c, std::ostream* os) { *os << c.name; }

class Outgoing : public ControllerTest, public testing::WithParamInterface<OutgoingCase> {};

TEST_P(Outgoing, SendsExactlyOneCallOfItsShape) {
  GetParam().operation(controller);
  // The whole list is compared, so a missing, repeated or additional call fails as well as a wrong
  // argument.
  run();
  // Value equality tells integers from doubles, so [11, -11] is not [11.0, -11.0].
  EXPECT_EQ(plugin.calls(), std::vector<MethodCall>{GetParam().expected});
  EXPECT_TRUE(unhandled.empty());
}

// A half of each sign: rounding away from zero gives 11 and -11, where truncating would give 10
// and -10.
const geometry::Point kHalves{10.5, -10.5};

// The shapes the plug-in relies on: an address travels as a bare string, other arguments as a
// list, even a single one, and an operation without arguments sends null. Sizes stay doubles
// (400.0), while positions become integers. Without a modifier the pointer calls end after their
// numbers, and the button is left out too.
INSTANTIATE_TEST_SUITE_P(
    Operations, Outgoing,
    testing::Values(
        OutgoingCase{"loadUrl",
                     [](auto& c) { c.loadUrl("https://a.example/fr/x"); },
                     {"loadUrl", "https://a.example/fr/x"}},
        OutgoingCase{"loadUrlEmpty", [](auto& c) { c.loadUrl(""); }, {"loadUrl", ""}},
        OutgoingCase{"reload", [](auto& c) { c.reload(); }, {"reload", {}}},
        OutgoingCase{"goBack", [](auto& c) { c.goBack(); }, {"goBack", {}}},
        OutgoingCase{"goForward", [](auto& c) { c.goForward(); }, {"goForward", {}}},
        OutgoingCase{"openDevTools", [](auto& c) { c.openDevTools(); }, {"openDevTools", {}}},
        OutgoingCase{"setClientFocusTrue",
                     [](auto& c) { c.setClientFocus(true); },
                     {"setClientFocus", List{true}}},
        OutgoingCase{"setClientFocusFalse",
                     [](auto& c) { c.setClientFocus(false); },
                     {"setClientFocus", List{false}}},
        OutgoingCase{"executeJavaScript",
                     [](auto& c) { c.executeJavaScript("function abc(e){return 'abc:'+ e}"); },
                     {"executeJavaScript", List{"function abc(e){return 'abc:'+ e}"}}},
        OutgoingCase{"evaluateJavascript",
                     [](auto& c) { c.evaluateJavascript("abc('test')"); },
                     {"evaluateJavascript", List{"abc('test')"}}},
        OutgoingCase{"sendJavaScriptChannelCallBack",
                     [](auto& c) {
                       c.sendJavaScriptChannelCallBack(
                           false, "{'code':'200','message':'print succeed!'}", "cb-1", "fr-2");
                     },
                     {"sendJavaScriptChannelCallBack",
                      List{false, "{'code':'200','message':'print succeed!'}", "cb-1", "fr-2"}}},
        OutgoingCase{"setCookie",
                     [](auto& c) { c.setCookie(".a.example", "sid", "v=1"); },
                     {"setCookie", List{".a.example", "sid", "v=1"}}},
        OutgoingCase{"deleteCookie",
                     [](auto& c) { c.deleteCookie(".a.example", "sid"); },
                     {"deleteCookie", List{".a.example", "sid"}}},
        OutgoingCase{
            "visitAllCookies", [](auto& c) { c.visitAllCookies(); }, {"visitAllCookies", {}}},
        OutgoingCase{"setSize",
                     [](auto& c) {
                       Peer::setSize(c, 1.25, {400, 650.5});
                     },
                     {"setSize", List{1.25, 400.0, 650.5}}},
        OutgoingCase{"setScrollDelta",
                     [](auto& c) { Peer::setScrollDelta(c, kHalves, 0, -53); },
                     {"setScrollDelta", List{11, -11, 0, -53}}},
        OutgoingCase{"cursorMove",
                     [](auto& c) { Peer::cursorMove(c, kHalves); },
                     {"cursorMove", List{11, -11}}},
        OutgoingCase{"cursorDragging",
                     [](auto& c) { Peer::cursorDragging(c, kHalves); },
                     {"cursorDragging", List{11, -11}}},
        OutgoingCase{"cursorClickDown",
                     [](auto& c) { Peer::cursorClickDown(c, kHalves); },
                     {"cursorClickDown", List{11, -11}}},
        OutgoingCase{"cursorClickUp",
                     [](auto& c) { Peer::cursorClickUp(c, kHalves); },
                     {"cursorClickUp", List{11, -11}}},
        // With a modifier held, its set is the last item; a click then names its button too.
        OutgoingCase{"setScrollDeltaWithControl",
                     [](auto& c) { Peer::setScrollDelta(c, kHalves, 0, -53, modifier::kControl); },
                     {"setScrollDelta", List{11, -11, 0, -53, 4}}},
        OutgoingCase{"cursorMoveWithSuper",
                     [](auto& c) { Peer::cursorMove(c, kHalves, modifier::kSuper); },
                     {"cursorMove", List{11, -11, 1 << 26}}},
        OutgoingCase{"cursorDraggingWithAlt",
                     [](auto& c) { Peer::cursorDragging(c, kHalves, modifier::kMod1); },
                     {"cursorDragging", List{11, -11, 8}}},
        OutgoingCase{"cursorClickDownWithShift",
                     [](auto& c) { Peer::cursorClickDown(c, kHalves, 1, modifier::kShift); },
                     {"cursorClickDown", List{11, -11, 1, 1}}},
        OutgoingCase{"cursorClickUpRightWithShiftControlAndLock",
                     [](auto& c) {
                       // The modifiers are joined as bits: Shift 1, Lock 2 and Control 4 make 7,
                       // placed after button 3.
                       Peer::cursorClickUp(c, kHalves, 3,
                                           modifier::kShift | modifier::kControl | modifier::kLock);
                     },
                     {"cursorClickUp", List{11, -11, 3, 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundingCase {
  geometry::Point position;
  std::int64_t x, y;
};

void PrintTo(const RoundingCase& c, std::ostream* os) {
  *os << "(" << c.position.x << ", " << c.position.y << ")";
}

class Rounding : public ControllerTest, public testing::WithParamInterface<RoundingCase> {};

// cursorMove stands for the pointer operations here; the next test takes all five of them through
// the positions that are refused.
TEST_P(Rounding, PositionsRoundHalvesAwayFromZero) {
  Peer::cursorMove(controller, GetParam().position);
  run();
  EXPECT_EQ(plugin.calls(),
            (std::vector<MethodCall>{{"cursorMove", List{GetParam().x, GetParam().y}}}));
}

// 2.5 must give 3, which tells this rule from rounding halves to even, and -0.49 must give a plain
// 0. 4503599627370495.5 is 2^52 - 0.5, where doubles can still hold a half. The last pair touches
// both ends of the 64-bit range: -2^63 fits exactly, while 2^63 would not.
INSTANTIATE_TEST_SUITE_P(
    Positions, Rounding,
    testing::Values(RoundingCase{{10.5, -10.5}, 11, -11}, RoundingCase{{0.49, 2.5}, 0, 3},
                    RoundingCase{{10.49, -0.5}, 10, -1}, RoundingCase{{-0.49, 0.0}, 0, 0},
                    // Beyond 32 bits, and the largest double below 2^63.
                    RoundingCase{{4503599627370495.5, -3e9}, 4503599627370496, -3000000000},
                    RoundingCase{{9223372036854774784.0, -9223372036854775808.0},
                                 9223372036854774784,
                                 std::numeric_limits<std::int64_t>::min()}));

TEST_F(ControllerTest, ACoordinateThatCannotBeRoundedFailsTheOperationAndSendsNothing) {
  using Send = Future<void> (*)(WebViewController&, geometry::Point);
  // Lambdas without captures turn into plain function pointers, so the five operations, whose
  // parameters differ, share one signature and can be looped over.
  const Send positionOperations[] = {
      [](WebViewController& c, geometry::Point at) { return Peer::cursorMove(c, at); },
      [](WebViewController& c, geometry::Point at) { return Peer::cursorDragging(c, at); },
      [](WebViewController& c, geometry::Point at) { return Peer::cursorClickDown(c, at); },
      [](WebViewController& c, geometry::Point at) { return Peer::cursorClickUp(c, at); },
      [](WebViewController& c, geometry::Point at) { return Peer::setScrollDelta(c, at, 1, 1); }};
  // Each bad value appears beside a good one, on either axis, so a check of x alone would not
  // pass. 9.3e18 is finite but just above 2^63, about 9.22e18.
  const geometry::Point badPositions[] = {{kNaN, 1},  {1, kNaN},   {kInf, 1},
                                          {1, -kInf}, {9.3e18, 0}, {0, -1e300}};
  for (const auto operation : positionOperations) {
    for (const auto position : badPositions) {
      auto sent = operation(controller, position);
      // Checked before the loop runs: the failure is known at the call, with no trip to the
      // plug-in.
      ASSERT_TRUE(sent.isComplete());
      EXPECT_TRUE(failsWith<std::invalid_argument>(sent)) << errorText(sent);
    }
  }
  run();
  EXPECT_TRUE(unhandled.empty()) << "the failures above were read";
  // Nobody looks at these: each failure is reported once.
  for (const auto operation : positionOperations)
    for (const auto position : badPositions) operation(controller, position);
  run();
  // Covers both rounds, the one whose failures were read and the one whose failures were ignored.
  EXPECT_TRUE(plugin.calls().empty());
  // Five operations times six positions: 30 reports, one for each ignored failure.
  EXPECT_EQ(unhandled.size(), std::size(positionOperations) * std::size(badPositions));
  // Reports come in call order, so the first is the first operation with the first position, {NaN,
  // 1}.
  EXPECT_EQ(unhandled.front(), "cursorMove: the position (nan, 1) cannot be rounded to integers");
}

TEST_F(ControllerTest, MessagesLeaveInCallOrderWithoutWaitingForInit) {
  async::Completer<Value> initReply;
  // The answer to "init" is withheld, so the later operations show that they do not queue behind
  // it.
  plugin.on("init", [&](const MethodCall&) { return initReply.future(); });
  controller.initialize();
  controller.loadUrl("u");
  Peer::cursorMove(controller, {1, 2});
  Peer::setSize(controller, 2, {3, 4});
  controller.setClientFocus(true);
  run();
  std::vector<std::string> methods;
  for (const auto& call : plugin.calls()) methods.push_back(call.method);
  EXPECT_EQ(methods, (std::vector<std::string>{"init", "loadUrl", "cursorMove", "setSize",
                                               "setClientFocus"}));
  // Settles the pending initialize(), whose reply is then handled by the run in TearDown().
  initReply.complete(1);
}

TEST_F(ControllerTest, RepliesGoToTheirCallersAsReceived) {
  const Value cookies = Map{{".a.example", Map{{"sid", Map{{"value", "1"}}}}}};
  plugin.answer("visitAllCookies", cookies);
  plugin.answer("evaluateJavascript", "abc:test");
  // loadUrl gives a future without a value, so even a list as its reply must neither fail it nor
  // show up anywhere.
  plugin.answer("loadUrl", List{1, "a reply nobody reads"});
  auto visited = controller.visitAllCookies();
  auto evaluated = controller.evaluateJavascript("abc('test')");
  auto loaded = controller.loadUrl("u");
  run();
  EXPECT_EQ(visited.get(), cookies);
  EXPECT_EQ(evaluated.get(), Value("abc:test"));
  EXPECT_TRUE(loaded.isComplete() && !loaded.hasError());
}

TEST_F(ControllerTest, FailedOperationsFailTheirFutureAndChangeNothing) {
  initialize(5);
  plugin.fail("loadUrl", PlatformException("bad_url", "not an address", Map{{"url", "x"}}));
  auto loaded = controller.loadUrl("x");
  // Marks this failure as waited for. The second call has no such continuation, so `unhandled`
  // must hold exactly one entry, that of "y".
  loaded.then([](const Future<void>&) {});
  controller.loadUrl("y");  // nobody waits for this one
  run();
  try {
    loaded.get();
    ADD_FAILURE() << "loadUrl did not fail";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "bad_url");
    EXPECT_EQ(e.message(), "not an address");
    EXPECT_EQ(e.details(), (Value(Map{{"url", "x"}})));
  }
  EXPECT_EQ(
      unhandled,
      (std::vector<std::string>{R"(PlatformException(bad_url, not an address, {"url":"x"}))"}));
  // A failed operation is no reason to give up the view: the controller stays ready with the
  // texture it had.
  EXPECT_TRUE(controller.value());
  EXPECT_EQ(Peer::textureId(controller), 5);
}

TEST_F(ControllerTest, WithNoPluginAnOperationFailsWithAMissingPlugin) {
  // A messenger with no plug-in on the far side, so the message has nobody to answer it.
  channel::Messenger empty;
  WebViewController alone(empty);
  auto reloaded = alone.reload();
  reloaded.then([](const Future<void>&) {});
  run();
  EXPECT_TRUE(failsWith<MissingPluginException>(reloaded)) << errorText(reloaded);
}

// --- The value, ready and initialize ------------------------------------------------------------

TEST_F(ControllerTest, CreatedHasNoCompleterNoTextureAndNoHandler) {
  EXPECT_FALSE(controller.value());
  EXPECT_EQ(Peer::textureId(controller), 0);
  // Before the first initialize() there is no completer to take a future from, so ready() throws
  // at once instead of returning a future that fails.
  EXPECT_THROW(controller.ready(), NotInitializedError);
  // The handler is registered by initialize(), so until then an incoming call is answered as if
  // nobody were there.
  EXPECT_TRUE(failsWith<MissingPluginException>(incoming(event::kTitleChanged, "t")));
}

TEST_F(ControllerTest, InitialisingThenReady) {
  async::Completer<Value> initReply;
  plugin.on("init", [&](const MethodCall&) { return initReply.future(); });
  int changes = 0;
  controller.addListener([&] { ++changes; });

  auto initialized = controller.initialize();
  run();
  EXPECT_EQ(plugin.calls(), (std::vector<MethodCall>{{"init", {}}}));
  // From initialize() on, ready() can be called; its future stays open until the reply to "init"
  // has been handled.
  EXPECT_FALSE(controller.ready().isComplete());
  EXPECT_FALSE(controller.value());

  initReply.complete(42);
  run();
  EXPECT_TRUE(controller.value());
  // One notification, for the value going from false to true. It is not sent for the request
  // itself.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Peer::textureId(controller), 42);
  EXPECT_TRUE(controller.ready().isComplete() && !controller.ready().hasError());
  EXPECT_TRUE(initialized.isComplete() && !initialized.hasError());
  // The handler is on the channel: incoming calls are answered (and ignored until `listener`).
  EXPECT_EQ(incoming(event::kTitleChanged, "t").get(), Value());
}

TEST_F(ControllerTest, InitAnsweredWithNullMeansTextureZero) {
  initialize(Value());
  EXPECT_TRUE(controller.value());
  // Zero is also the id before initialisation, so the id cannot tell whether the controller is
  // ready; value() does.
  EXPECT_EQ(Peer::textureId(controller), 0);
}

struct InitFailureCase {
  const char* name;
  // Runs before initialize() and works on the fixture's own plug-in or messenger.
  std::function<void(ControllerTest&)> script;  // how "init" goes wrong
  std::string error;
};

void PrintTo(const InitFailureCase& c, std::ostream* os) { *os << c.name; }

class InitFailure : public ControllerTest, public testing::WithParamInterface<InitFailureCase> {};

TEST_P(InitFailure, FailsInitializeAndReadyAndLeavesNoHandler) {
  int changes = 0;
  controller.addListener([&] { ++changes; });
  GetParam().script(*this);
  auto initialized = controller.initialize();
  // Claims the error, so that the test can read it from the future below.
  initialized.then([](const Future<void>&) {});
  run();
  ASSERT_TRUE(initialized.isComplete());
  EXPECT_EQ(errorText(initialized), GetParam().error);
  auto ready = controller.ready();
  ASSERT_TRUE(ready.isComplete());
  // Exception pointers are equal when they refer to the same exception object, so this asks for
  // the very same error and not just the same text.
  EXPECT_EQ(ready.error(), initialized.error());
  EXPECT_FALSE(controller.value());
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(Peer::textureId(controller), 0);
  // After a failure the controller is as it was when created, with nothing on the channel to take
  // calls.
  EXPECT_TRUE(failsWith<MissingPluginException>(incoming(event::kTitleChanged, "t")));
}

// Three ways to fail: the plug-in answers with an error, no plug-in is there, or the reply has the
// wrong type. 7.0 is refused although it is a whole number, since integers and doubles are
// different types on the channel.
INSTANTIATE_TEST_SUITE_P(
    Replies, InitFailure,
    testing::Values(
        InitFailureCase{"ErrorReply",
                        [](auto& t) {
                          // The code, message and details must all come through, as the expected
                          // text shows.
                          t.plugin.fail("init", PlatformException("no_view", "cannot create",
                                                                  Map{{"reason", "gpu"}}));
                        },
                        R"(PlatformException(no_view, cannot create, {"reason":"gpu"}))"},
        InitFailureCase{
            "NoPlugin",
            [](auto& t) { t.messenger.setHandler(channel::Side::Plugin, protocol::kChannel, {}); },
            "MissingPluginException(No implementation found for method init on "
            "channel quill_pane)"},
        InitFailureCase{
            "StringReply", [](auto& t) { t.plugin.answer("init", "7"); },
            R"(PlatformException(bad-arguments, "init": the reply must be an integer texture id or null, not string))"},
        InitFailureCase{
            "DoubleReply", [](auto& t) { t.plugin.answer("init", 7.0); },
            R"(PlatformException(bad-arguments, "init": the reply must be an integer texture id or null, not double))"},
        InitFailureCase{
            "ListReply", [](auto& t) { t.plugin.answer("init", List{7}); },
            R"(PlatformException(bad-arguments, "init": the reply must be an integer texture id or null, not list))"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerTest, EachInitializeCompletesItsOwnCompleter) {
  // One completer for each "init", so the test can answer the two calls in the order it likes.
  std::vector<async::Completer<Value>> initReplies;
  plugin.on("init", [&](const MethodCall&) {
    initReplies.emplace_back();
    return initReplies.back().future();
  });
  auto first = controller.initialize();
  auto second = controller.initialize();
  run();
  ASSERT_EQ(initReplies.size(), 2u);

  // The later call's reply settles the later call, and `ready` is the later call's.
  initReplies[1].complete(2);
  // Only the second call is answered at this point; if the calls shared a completer, the first
  // would be complete now too.
  run();
  EXPECT_TRUE(second.isComplete() && !second.hasError());
  EXPECT_TRUE(controller.ready().isComplete() && !controller.ready().hasError());
  EXPECT_FALSE(first.isComplete());

  // The older call fails after the newer one has succeeded. Its error goes to its own future and
  // must not disturb ready(), the value or texture 2.
  initReplies[0].completeError(std::make_exception_ptr(PlatformException("late", "too late")));
  run();
  EXPECT_EQ(errorText(first), "PlatformException(late, too late)");
  EXPECT_FALSE(controller.ready().hasError());
  EXPECT_TRUE(controller.value());
  EXPECT_EQ(Peer::textureId(controller), 2);
}

TEST_F(ControllerTest, ALaterInitializeRunsAFreshExchangeWithoutAChangeNotification) {
  initialize(1);
  int changes = 0;
  // Added after the first initialisation, so the count starts with the value already true.
  controller.addListener([&] { ++changes; });
  async::Completer<Value> secondReply;
  plugin.on("init", [&](const MethodCall&) { return secondReply.future(); });
  controller.initialize();
  run();
  EXPECT_FALSE(controller.ready().isComplete());  // the fresh completer's future

  secondReply.complete(9);
  run();
  EXPECT_TRUE(controller.ready().isComplete() && !controller.ready().hasError());
  EXPECT_EQ(Peer::textureId(controller), 9);
  EXPECT_TRUE(controller.value());
  // The value was true and stays true, so there is nothing to announce, although the texture went
  // from 1 to 9. Code that needs the new id cannot learn of it from this listener.
  EXPECT_EQ(changes, 0);
}

TEST_F(ControllerTest, ALaterInitializeThatFailsLeavesTheReadyControllerAsItWas) {
  initialize(3);
  plugin.fail("init", PlatformException("busy", "no second view"));
  // Unlike a first initialisation that fails, this one has a working state to keep: ready()
  // reports the new error, while the value, texture 3 and the handler stay as they were.
  auto again = controller.initialize();
  again.then([](const Future<void>&) {});
  run();
  EXPECT_EQ(errorText(controller.ready()), "PlatformException(busy, no second view)");
  EXPECT_TRUE(controller.value());
  EXPECT_EQ(Peer::textureId(controller), 3);
  EXPECT_EQ(incoming(event::kTitleChanged, "t").get(), Value());  // still its handler
}

TEST_F(ControllerTest, ValueListenersHearOfTheChangeUnlessRemoved) {
  std::vector<std::string> heard;
  const auto kept = controller.addListener([&] { heard.push_back("kept"); });
  const auto removed = controller.addListener([&] { heard.push_back("removed"); });
  // Placed between two working listeners, so that the last one shows the notification going on
  // after a throw.
  controller.addListener([] { throw std::runtime_error("listener broke"); });
  // Records what a listener sees during the call: the value must be true before listeners are
  // told.
  controller.addListener([&] { heard.push_back(controller.value() ? "last saw true" : "false"); });
  controller.removeListener(removed);
  initialize();
  // One that throws is reported, and does not stop the others or the initialisation.
  EXPECT_EQ(heard, (std::vector<std::string>{"kept", "last saw true"}));
  EXPECT_EQ(unhandled, std::vector<std::string>{"listener broke"});
  controller.removeListener(kept);
}

// --- Incoming calls -----------------------------------------------------------------------------

// A controller initialised with every receiver set, each logging what it got.
struct IncomingTest : ControllerTest {
  std::vector<std::string> log;
  std::shared_ptr<JavascriptChannel> print =
      std::make_shared<JavascriptChannel>("Print", [this](const JavascriptMessage& m) {
        log.push_back("Print: " + m.message + " " + m.callbackId + " " + m.frameId);
      });

  void SetUp() override {
    // The base must come first: it sets the error reporter, and initialize() below already runs
    // the loop.
    ControllerTest::SetUp();
    initialize();
    controller.setJavaScriptChannels({print});
    controller.onToolTip = [this](const std::string& text) { log.push_back("tooltip: " + text); };
    controller.onCursorChanged = [this](std::int64_t type) {
      log.push_back("cursor: " + std::to_string(type));
    };
    // Registering the channel sends its name to the plug-in. That call is delivered and dropped
    // here, so tests start with an empty record.
    run();
    plugin.takeCalls();
  }

  // Not part of SetUp(), because having a listener or not changes how incoming calls are treated,
  // and both sides are tested.
  void setListener() {
    controller.listener = std::make_shared<WebviewEventsListener>(WebviewEventsListener{
        [this](const std::string& title) { log.push_back("title: " + title); },
        [this](const std::string& url) { log.push_back("url: " + url); }});
  }
};

// Takes values rather than strings, so that a malformed case can put the wrong type in one entry.
Map scriptMessage(Value channel, Value message, Value callbackId, Value frameId) {
  return Map{
      {"channel", channel}, {"message", message}, {"callbackId", callbackId}, {"frameId", frameId}};
}

struct IncomingCase {
  const char* name;
  std::string method;
  Value argument;
  // Used in two ways: for well-formed calls it is what the receivers log, for malformed ones its
  // first item is the text of the error.
  std::vector<std::string> log;
};

// The last two cases have an empty log: a console message and a method the controller does not
// know are answered with null and reach no receiver.
const IncomingCase kWellFormed[] = {
    {"Url", event::kUrlChanged, "https://a.example/fr", {"url: https://a.example/fr"}},
    {"Title", event::kTitleChanged, "Inbox", {"title: Inbox"}},
    {"EmptyTitle", event::kTitleChanged, "", {"title: "}},
    {"ScriptMessage",
     event::kJavascriptChannelMessage,
     scriptMessage("Print", "hi", "c1", "f1"),
     {"Print: hi c1 f1"}},
    {"Tooltip", event::kTooltip, Map{{"text", "Save"}}, {"tooltip: Save"}},
    {"NoTooltip", event::kTooltip, Map{{"text", ""}}, {"tooltip: "}},
    {"Cursor", event::kCursorChanged, Map{{"type", 2}}, {"cursor: 2"}},
    // Unknown codes are handed on; the surface shows them as the arrow.
    {"UnknownCursor", event::kCursorChanged, Map{{"type", 7}}, {"cursor: 7"}},
    {"ExtraEntriesIgnored", event::kTooltip, Map{{"x", 1}, {"text", "t"}}, {"tooltip: t"}},
    {"ConsoleMessage", event::kConsoleMessage, Map{{"message", "m"}}, {}},
    {"UnknownMethod", "onSomethingElseEvent", List{1, 2}, {}},
};

void PrintTo(const IncomingCase& c, std::ostream* os) { *os << c.name; }

class WellFormed : public IncomingTest, public testing::WithParamInterface<IncomingCase> {};

TEST_P(WellFormed, WithoutAListenerIsIgnoredAndAnsweredWithNull) {
  EXPECT_EQ(incoming(GetParam().method, GetParam().argument).get(), Value());
  // The script channel and the tooltip and cursor callbacks are set in this fixture, yet they stay
  // silent: without `listener` no call is passed on.
  EXPECT_TRUE(log.empty());
}

TEST_P(WellFormed, WithAListenerReachesItsReceiverAndIsAnsweredWithNull) {
  setListener();
  EXPECT_EQ(incoming(GetParam().method, GetParam().argument).get(), Value());
  EXPECT_EQ(log, GetParam().log);
  // Handling an incoming call must not send anything back besides its reply.
  EXPECT_TRUE(plugin.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, WellFormed, testing::ValuesIn(kWellFormed),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case breaks one rule: the type of the argument, an entry that is missing, or the type of an
// entry. The error names the method and, where there is one, the entry, so the plug-in's side can
// find its mistake.
const IncomingCase kMalformed[] = {
    {"TitleNotAString",
     event::kTitleChanged,
     5,
     {"\"onTitleChangedEvent\": the argument must be a string, not int"}},
    {"UrlNull",
     event::kUrlChanged,
     {},
     {"\"onUrlChangedEvent\": the argument must be a string, not null"}},
    {"UrlInAList",
     event::kUrlChanged,
     List{"u"},
     {"\"onUrlChangedEvent\": the argument must be a string, not list"}},
    {"ScriptMessageNotAMap",
     event::kJavascriptChannelMessage,
     "Print",
     {"\"javascriptChannelMessage\": the argument must be a map, not string"}},
    {"CallbackIdAnInteger",
     event::kJavascriptChannelMessage,
     scriptMessage("Print", "m", 3, "f"),
     {"\"javascriptChannelMessage\": the entry \"callbackId\" must be a string, not int"}},
    {"FrameIdMissing",
     event::kJavascriptChannelMessage,
     Map{{"channel", "Print"}, {"message", "m"}, {"callbackId", "c"}},
     {"\"javascriptChannelMessage\": the entry \"frameId\" is missing"}},
    // Entries are read in order: the first bad one is the one reported.
    {"FirstBadEntryReported",
     event::kJavascriptChannelMessage,
     Map{{"channel", 1}},
     {"\"javascriptChannelMessage\": the entry \"channel\" must be a string, not int"}},
    {"TooltipTextAnInteger",
     event::kTooltip,
     Map{{"text", 1}},
     {"\"onTooltipEvent\": the entry \"text\" must be a string, not int"}},
    {"TooltipNotAMap",
     event::kTooltip,
     "Save",
     {"\"onTooltipEvent\": the argument must be a map, not string"}},
    {"CursorTypeADouble",
     event::kCursorChanged,
     Map{{"type", 1.0}},
     {"\"onCursorChangedEvent\": the entry \"type\" must be an integer, not double"}},
    {"CursorTypeMissing",
     event::kCursorChanged,
     Map{},
     {"\"onCursorChangedEvent\": the entry \"type\" is missing"}},
};

class Malformed : public IncomingTest, public testing::WithParamInterface<IncomingCase> {};

TEST_P(Malformed, FailsBackWithItsTextAndCallsNothing) {
  setListener();
  // The error travels back over the channel, so it arrives as a PlatformException with the code
  // "bad-arguments", in the reply to the plug-in.
  auto reply = incoming(GetParam().method, GetParam().argument);
  try {
    reply.get();
    ADD_FAILURE() << "answered without an error";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "bad-arguments");
    EXPECT_EQ(e.message(), GetParam().log.front());
  }
  // The arguments are checked before a receiver is called, so none sees part of a bad message.
  EXPECT_TRUE(log.empty());
}

TEST_P(Malformed, WithoutAListenerIsAnsweredWithNull) {
  // The same bad arguments give no error here: without a listener the call is answered before its
  // argument is examined.
  EXPECT_EQ(incoming(GetParam().method, GetParam().argument).get(), Value());
}

INSTANTIATE_TEST_SUITE_P(Calls, Malformed, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IncomingTest, WithoutItsCallbackATooltipOrCursorCallIsNotEvenRead) {
  setListener();
  controller.onToolTip = nullptr;
  controller.onCursorChanged = nullptr;
  // 5 is not a map and would be an error if it were read. The null reply shows that the missing
  // callback is noticed first; the cursor call below does the same with a text as its type.
  EXPECT_EQ(incoming(event::kTooltip, 5).get(), Value());
  EXPECT_EQ(incoming(event::kCursorChanged, Map{{"type", "text"}}).get(), Value());
  EXPECT_TRUE(log.empty());
}

TEST_F(IncomingTest, ACallbackMayReplaceItselfAndTheListenerWhileItRuns) {
  setListener();
  // Each callback uses what it captured after it has been replaced (ASan sees a use after free
  // if the controller called it in place).
  controller.onCursorChanged =
      [this, said = std::string("the first cursor callback ran")](std::int64_t type) {
        // Assigning here destroys the function stored in the controller, along with its captured
        // `said`. The next line still needs `said`, so the controller must run a copy and not the
        // stored function.
        controller.onCursorChanged = [this](std::int64_t) { log.push_back("replacement"); };
        log.push_back(said + " with " + std::to_string(type));
      };
  controller.listener->onTitleChanged =
      [this, said = std::string("the last title callback ran")](const std::string& title) {
        // Goes one step further: the listener that holds the running callback is dropped, so
        // something must keep that callback alive until it returns.
        controller.listener = nullptr;
        log.push_back(said + " with " + title);
      };
  incoming(event::kCursorChanged, Map{{"type", 1}});
  incoming(event::kCursorChanged, Map{{"type", 1}});
  incoming(event::kTitleChanged, "t");
  incoming(event::kTitleChanged, "ignored");
  // Four calls, three lines: the second cursor call reaches the replacement, and the second title
  // finds no listener.
  EXPECT_EQ(log, (std::vector<std::string>{"the first cursor callback ran with 1", "replacement",
                                           "the last title callback ran with t"}));
}

// --- Script channels ----------------------------------------------------------------------------

TEST_F(IncomingTest, AMessageOnAnUnregisteredChannelPrintsOneEscapedLineAndSendsNothing) {
  setListener();
  // The name comes from the page, so control bytes are printed as \x and two hex digits: a
  // terminal does not act on them, and the newline, as \x0a, cannot start a second line. Other
  // text, such as the check mark, is printed as it is.
  const struct {
    std::string channel;
    std::string line;
  } cases[] = {
      {"Log", "Channel \"Log\" is not exstis\n"},
      {"Journal de bord ✓", "Channel \"Journal de bord ✓\" is not exstis\n"},
      {"\x1b]0;owned\x07\x1b[2J\nfake",
       "Channel \"\\x1b]0;owned\\x07\\x1b[2J\\x0afake\" is not exstis\n"},
  };
  for (const auto& c : cases) {
    // Captured anew for each case, so the comparison covers exactly what one message printed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(
        incoming(event::kJavascriptChannelMessage, scriptMessage(c.channel, "m", "c", "f")).get(),
        Value());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
  }
  EXPECT_TRUE(plugin.calls().empty());
  EXPECT_TRUE(log.empty());
}

TEST_F(IncomingTest, RegistryKeepsTheLatestOfANameAndEveryEarlierCallsEntries) {
  setListener();
  auto channelLogging = [this](std::string name, std::string tag) {
    return std::make_shared<JavascriptChannel>(
        name, [this, tag](const JavascriptMessage& m) { log.push_back(tag + " " + m.message); });
  };
  // "Print" is given twice in one call: its name is sent once, and the newer object takes the
  // messages.
  controller.setJavaScriptChannels({channelLogging("Print", "older"),
                                    channelLogging("Print", "newer"),
                                    channelLogging("Log", "log")});
  // Adds to the registry and does not replace it, but sends just its own names. The empty call
  // after it removes nothing and still sends an empty list.
  controller.setJavaScriptChannels({channelLogging("Audit", "audit")});
  controller.setJavaScriptChannels({});
  run();
  EXPECT_EQ(plugin.takeCalls(),
            (std::vector<MethodCall>{{"setJavaScriptChannels", List{"Print", "Log"}},
                                     {"setJavaScriptChannels", List{"Audit"}},
                                     {"setJavaScriptChannels", List{}}}));
  for (const char* name : {"Print", "Log", "Audit"})
    incoming(event::kJavascriptChannelMessage, scriptMessage(name, "m", "c", "f"));
  // Channels from both earlier calls still answer, and "older" is never heard.
  EXPECT_EQ(log, (std::vector<std::string>{"newer m", "log m", "audit m"}));
}

TEST_F(IncomingTest, AChannelIsRegisteredBeforeThePluginHearsItsName) {
  setListener();
  // The plug-in posts on a channel as soon as it has its name.
  plugin.on("setJavaScriptChannels", [this](const MethodCall& call) {
    const auto& names = *call.arguments.getIf<List>();
    // Sent from inside the plug-in's handler, before it has replied. Registering the channel only
    // after the reply, or after sending the names, could lose this message.
    plugin.send(event::kJavascriptChannelMessage, scriptMessage(names.front(), "early", "c", "f"));
    return Future<Value>::value({});
  });
  controller.setJavaScriptChannels({std::make_shared<JavascriptChannel>(
      "Fresh", [this](const JavascriptMessage& m) { log.push_back("Fresh " + m.message); })});
  run();
  EXPECT_EQ(log, std::vector<std::string>{"Fresh early"});
}

// Needs no fixture, since the function is static and works on the list alone. Order matters
// because the names go to the plug-in in this order: b, a, b, c, a gives b, a, c.
TEST(ExtractJavascriptChannelNames, DistinctNamesInFirstSeenOrder) {
  auto channel = [](const char* name) {
    return std::make_shared<JavascriptChannel>(name, [](const JavascriptMessage&) {});
  };
  // One object used twice in a list below, to show that a repeated pointer is treated like two
  // channels of the same name.
  const auto print = channel("Print");
  const struct {
    JavascriptChannels channels;
    std::vector<std::string> names;
  } cases[] = {
      {{}, {}},
      {{print}, {"Print"}},
      {{channel("b"), channel("a"), channel("b"), channel("c"), channel("a")}, {"b", "a", "c"}},
      {{print, print}, {"Print"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Peer::extractNames(c.channels), c.names);
}

// --- Lifetime -----------------------------------------------------------------------------------

TEST_F(ControllerTest, AControllerThatIsGoneIsNotReachedByLateRepliesOrCalls) {
  auto gone = std::make_unique<WebViewController>(messenger);
  auto pending = gone->initialize();
  // Destroyed before the loop has run, so the exchange for "init" finishes with no controller
  // left. The future must still settle, with a logic_error, or its holder would wait for ever.
  gone.reset();
  run();
  EXPECT_TRUE(failsWith<std::logic_error>(pending)) << errorText(pending);

  // The second half takes a controller that did become ready, so its handler is on the channel
  // when it goes.
  gone = std::make_unique<WebViewController>(messenger);
  gone->initialize();
  run();
  gone->listener = std::make_shared<WebviewEventsListener>();
  gone.reset();
  // The reply is null and not a missing-plug-in error: the call is still answered after the
  // controller has gone, without reaching it.
  EXPECT_EQ(incoming(event::kTitleChanged, "t").get(), Value());
}

}  // namespace
}  // namespace quill::webview
