/*
 * Fixes two promises of futures: continuations run from the loop, never inside the call that
 * completes the future, and an error is reported only if nobody listened to it or read it. The
 * tests complete futures by hand and pump the loop themselves, so the order of log entries shows
 * when each piece ran.
 */
#include "platform/async/future.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/virtual_time.h"

namespace quill::async {
namespace {

// Collects reports for one scope. The installed reporter holds this object's address, so the
// destructor puts the previous one back.
struct ReportCapture {
  std::vector<std::string> reports;
  UnhandledErrorReporter previous;
  ReportCapture() {
    previous = setUnhandledErrorReporter([this](std::string_view t) { reports.emplace_back(t); });
  }
  ~ReportCapture() { setUnhandledErrorReporter(std::move(previous)); }
};

TEST(Future, ContinuationNeverRunsInsideComplete) {
  Completer<int> c;
  std::vector<std::string> log;
  c.future().then([&](const Future<int>& f) { log.push_back("listener " + std::to_string(f.get())); });
  c.complete(7);
  log.push_back("after complete");
  runLoopUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"after complete", "listener 7"}));
}

TEST(Future, CoroutineRunsSynchronouslyUpToFirstAwait) {
  std::vector<std::string> log;
  Completer<void> gate;
  // The captures live in the lambda object, not in the coroutine, so `body` has to outlive the
  // resumption that uses `log`.
  auto body = [&]() -> Future<void> {
    log.push_back("start");
    co_await gate.future();
    log.push_back("resumed");
  };
  Future<void> f = body();
  log.push_back("returned");
  EXPECT_EQ(log, (std::vector<std::string>{"start", "returned"}));
  gate.complete();
  EXPECT_EQ(log.size(), 2u) << "resumed inside complete()";
  runLoopUntilIdle();
  EXPECT_EQ(log.back(), "resumed");
  EXPECT_TRUE(f.isComplete());
}

TEST(Future, AwaitingACompletedFutureStillResumesLater) {
  std::vector<std::string> log;
  auto body = [&]() -> Future<int> {
    // Even with the value ready, the coroutine gives way to its caller once; 3 then becomes 6.
    int v = co_await Future<int>::value(3);
    log.push_back("resumed");
    co_return v * 2;
  };
  Future<int> f = body();
  log.push_back("returned");
  runLoopUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"returned", "resumed"}));
  EXPECT_EQ(f.get(), 6);
}

TEST(Future, ErrorsTravelThroughAwait) {
  Completer<int> c;
  auto body = [&]() -> Future<std::string> {
    try {
      co_await c.future();
    } catch (const std::runtime_error& e) {
      co_return std::string("caught ") + e.what();
    }
    co_return "no error";
  };
  Future<std::string> f = body();
  c.completeError(std::make_exception_ptr(std::runtime_error("boom")));
  runLoopUntilIdle();
  EXPECT_EQ(f.get(), "caught boom");
}

TEST(Future, CompletingTwiceIsRefused) {
  Completer<int> c;
  c.complete(1);
  // The refused call leaves the first value in place.
  EXPECT_THROW(c.complete(2), std::logic_error);
  EXPECT_EQ(c.future().get(), 1);
}

TEST(Future, ErrorNobodyListensToIsReportedOnce) {
  ReportCapture capture;
  {
    // The failure passes through a coroutine whose own future nobody keeps.
    Completer<void> c;
    // The lambda object ends with this statement; its capture is read before the coroutine
    // suspends and not after. The await handles the first error, so only the coroutine's own
    // future reports it.
    [&]() -> Future<void> { co_await c.future(); }();
    c.completeError(std::make_exception_ptr(std::runtime_error("lost")));
    runLoopUntilIdle();
  }
  EXPECT_EQ(capture.reports, (std::vector<std::string>{"lost"}));
}

TEST(Future, ErrorSomebodyListenedToIsNotReported) {
  ReportCapture capture;
  {
    auto f = Future<int>::error(std::make_exception_ptr(std::runtime_error("seen")));
    f.then([](const Future<int>& done) { EXPECT_TRUE(done.hasError()); });
    runLoopUntilIdle();
  }
  EXPECT_TRUE(capture.reports.empty());
}

TEST(Future, ReadingTheErrorHandlesIt) {
  ReportCapture capture;
  {
    auto f = Future<int>::error(std::make_exception_ptr(std::runtime_error("read")));
    // No loop runs here: get() alone counts as handling.
    EXPECT_THROW(f.get(), std::runtime_error);
  }
  EXPECT_TRUE(capture.reports.empty());
}

TEST(Future, DefaultReporterPrintsTheLine) {
  // The future is dropped at once and no loop runs, so the report must come from its end.
  testing::internal::CaptureStderr();
  { Future<void>::error(std::make_exception_ptr(std::runtime_error("nobody"))); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unhandled asynchronous error: nobody\n");
}

}  // namespace
}  // namespace quill::async
