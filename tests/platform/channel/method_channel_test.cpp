/*
 * Runs calls between the App and Plugin ends of one channel, joined by a shared Messenger. A test
 * sets a handler on one side, invokes a method on the other, and drains the loop so that the call
 * and its reply can travel; only then is the reply future read. The tests cover ordering,
 * replacement of handlers, late replies and the ways in which a call can fail.
 */
#include "platform/channel/method_channel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/async/virtual_time.h"

namespace quill::channel {
namespace {

using async::Future;

struct Channels : testing::Test {
  // Declared first because both channels are constructed with it; members are destroyed in
  // reverse, so it also outlives them.
  Messenger messenger;
  MethodChannel app{"test_channel", Side::App, messenger};
  MethodChannel plugin{"test_channel", Side::Plugin, messenger};
};

TEST_F(Channels, CallReachesTheOtherSideAndRepliesInLaterEvents) {
  std::vector<std::string> log;
  plugin.setMethodCallHandler([&](const MethodCall& call) {
    log.push_back("handler " + call.method);
    return Future<Value>::value(List{call.arguments, "answer"});
  });
  auto reply = app.invokeMethod("ping", 5);
  // Logged before the handler runs, because invokeMethod only queues the call and leaves delivery
  // to the loop.
  log.push_back("sent");
  async::runLoopUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"sent", "handler ping"}));
  EXPECT_EQ(reply.get(), (Value(List{5, "answer"})));
}

TEST_F(Channels, EachDirectionKeepsCallOrder) {
  std::vector<std::int64_t> seen;
  plugin.setMethodCallHandler([&](const MethodCall& call) {
    // The pointer from getIf is dereferenced unchecked, so the calls here must carry integers; an
    // int argument is held as std::int64_t.
    seen.push_back(*call.arguments.getIf<std::int64_t>());
    return Future<Value>::value({});
  });
  for (int i = 0; i < 100; ++i) app.invokeMethod("n", i);
  async::runLoopUntilIdle();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
}

TEST_F(Channels, MissingHandlerIsItsOwnError) {
  auto reply = app.invokeMethod("nobody");
  // The reply fails while the loop is running, before get() looks at it, so a continuation that
  // ignores the result is attached beforehand.
  reply.then([](const Future<Value>&) {});
  async::runLoopUntilIdle();
  EXPECT_THROW(reply.get(), MissingPluginException);
}

TEST_F(Channels, NativeErrorCarriesCodeMessageAndDetails) {
  plugin.setMethodCallHandler([](const MethodCall&) -> Future<Value> {
    // Thrown straight from the handler, before any future exists; the caller must still receive it
    // as a failed reply with all three parts intact.
    throw PlatformException("bad_url", "not a URL", Map{{"url", "x"}});
  });
  auto reply = app.invokeMethod("loadUrl", "x");
  reply.then([](const Future<Value>&) {});
  async::runLoopUntilIdle();
  try {
    reply.get();
    FAIL();
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "bad_url");
    EXPECT_EQ(e.message(), "not a URL");
    EXPECT_EQ(e.details(), (Value(Map{{"url", "x"}})));
  }
}

TEST_F(Channels, HandlerThatThrowsSendsAnErrorReplyWithItsText) {
  // An exception that isn't a PlatformException still becomes one for the caller, with what() as
  // its message. The code it gets is left unchecked.
  plugin.setMethodCallHandler(
      [](const MethodCall&) -> Future<Value> { throw std::runtime_error("handler broke"); });
  auto reply = app.invokeMethod("x");
  reply.then([](const Future<Value>&) {});
  async::runLoopUntilIdle();
  try {
    reply.get();
    FAIL();
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.message(), "handler broke");
  }
}

TEST_F(Channels, AsynchronousHandlerRepliesWhenItsFutureCompletes) {
  async::Completer<Value> later;
  plugin.setMethodCallHandler([&](const MethodCall&) { return later.future(); });
  auto reply = app.invokeMethod("slow");
  // Delivers the call, but the handler's future is still open, so an idle loop does not mean that
  // the reply has come. The second drain, after complete(), carries the answer back.
  async::runLoopUntilIdle();
  EXPECT_FALSE(reply.isComplete());
  later.complete("done");
  async::runLoopUntilIdle();
  EXPECT_EQ(reply.get(), Value("done"));
}

TEST_F(Channels, OneHandlerPerChannelTheLatestWins) {
  std::string who;
  plugin.setMethodCallHandler([&](const MethodCall&) {
    who = "first";
    return Future<Value>::value({});
  });
  plugin.setMethodCallHandler([&](const MethodCall&) {
    who = "second";
    return Future<Value>::value({});
  });
  app.invokeMethod("x");
  async::runLoopUntilIdle();
  EXPECT_EQ(who, "second");
}

TEST_F(Channels, CallsFromThePluginSideReachTheApp) {
  std::string got;
  app.setMethodCallHandler([&](const MethodCall& call) {
    got = call.method;
    return Future<Value>::value({});
  });
  auto reply = plugin.invokeMethod("onTitleChangedEvent", "t");
  async::runLoopUntilIdle();
  EXPECT_EQ(got, "onTitleChangedEvent");
  // The handler's empty Value arrives as null, a successful reply and not a missing one.
  EXPECT_TRUE(reply.get().isNull());
}

}  // namespace
}  // namespace quill::channel
