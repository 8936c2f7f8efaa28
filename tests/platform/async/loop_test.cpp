/*
 * Checks the order in which queued microtasks and events run, what becomes of a task that throws,
 * and when timers and delays fire. The Loop tests queue lambdas, let runLoopUntilIdle drain them
 * and then compare a log. The VirtualTime tests put a clock in scope first, and time then moves
 * through advance. The lambdas capture locals by reference, so queued work has to run before its
 * test returns.
 */
#include "platform/async/loop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/async/future.h"
#include "platform/async/virtual_time.h"
#include "tests/support/wait.h"

namespace quill::async {
namespace {

using namespace std::chrono_literals;

TEST(Loop, MicrotasksDrainBeforeTheNextEvent) {
  std::vector<std::string> log;
  Loop::event([&] {
    log.push_back("event 1");
    // The second microtask is queued while the first runs and still precedes event 2: the queue is
    // drained until empty, not just once over what was there.
    Loop::microtask([&] {
      log.push_back("microtask 1");
      Loop::microtask([&] { log.push_back("microtask 2"); });
    });
  });
  Loop::event([&] { log.push_back("event 2"); });
  runLoopUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"event 1", "microtask 1", "microtask 2", "event 2"}));
}

TEST(Loop, MicrotasksQueuedOutsideAnEventRunBeforeQueuedEvents) {
  std::vector<std::string> log;
  Loop::event([&] { log.push_back("event"); });
  Loop::microtask([&] { log.push_back("microtask"); });
  runLoopUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"microtask", "event"}));
}

TEST(Loop, ATaskThatThrowsIsReportedAndTheLoopGoesOn) {
  std::vector<std::string> reports;
  auto previous = setUnhandledErrorReporter([&](std::string_view t) { reports.emplace_back(t); });
  bool ran = false;
  Loop::event([] { throw std::runtime_error("bad task"); });
  Loop::event([&] { ran = true; });
  runLoopUntilIdle();
  // The reporter writes to the local vector by reference, so the previous one goes back before the
  // test returns.
  setUnhandledErrorReporter(std::move(previous));
  EXPECT_EQ(reports, (std::vector<std::string>{"bad task"}));
  EXPECT_TRUE(ran);
}

TEST(VirtualTime, TimersFireInDueOrderAndCancelledOnesDoNot) {
  VirtualTime time;
  std::vector<std::string> log;
  Timer::start(500ms, [&] { log.push_back("500 at " + std::to_string(time.now().count())); });
  Timer::start(50ms, [&] { log.push_back("50 at " + std::to_string(time.now().count())); });
  Timer cancelled = Timer::start(100ms, [&] { log.push_back("cancelled"); });
  cancelled.cancel();
  // This passes the timers at 50 and 100 ms and stops 1 ms short of the one at 500. The callback
  // reads 50 from now(), not 499, because the clock stands at each timer's due time while it
  // fires.
  time.advance(499ms);
  EXPECT_EQ(log, (std::vector<std::string>{"50 at 50"}));
  time.advance(1ms);
  EXPECT_EQ(log, (std::vector<std::string>{"50 at 50", "500 at 500"}));
  EXPECT_FALSE(cancelled.isActive());
  EXPECT_EQ(time.pendingTimers(), 0u);
}

// A timer left waiting when its test's clock goes is over: cancelling it later must not reach the
// clock that is gone (under ASan, a use after free).
TEST(VirtualTime, ATimerLeftWaitingEndsWithItsClock) {
  Timer left;
  {
    VirtualTime time;
    left = Timer::start(1min, [] { ADD_FAILURE() << "fired after its clock went"; });
    EXPECT_TRUE(left.isActive());
  }
  EXPECT_FALSE(left.isActive());
  left.cancel();
}

TEST(VirtualTime, TenSecondWaitInACoroutine) {
  VirtualTime time;
  bool done = false;
  auto body = [&]() -> Future<void> {
    co_await delay(10s);
    done = true;
  };
  // The coroutine reaches its captures through the closure, so the lambda is held in a named
  // variable that outlives the wait.
  auto f = body();
  time.advance(9999ms);
  EXPECT_FALSE(done);
  time.advance(1ms);
  EXPECT_TRUE(done);
}

TEST(Timer, FiresOnTheRealClock) {
  bool fired = false;
  Timer t = Timer::start(1ms, [&] { fired = true; });
  // An assertion that ends the test, since the timer's state says nothing useful if it never
  // fired.
  ASSERT_TRUE(quill::testing::waitFor([&] { return fired; }));
  EXPECT_FALSE(t.isActive());
}

}  // namespace
}  // namespace quill::async
