// The service out of reach, on the real engine: our page instead of the engine's, tried again by
// itself (the waits run in virtual time), on "Retry" and when the network comes back; a refused
// certificate is never tried again.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/async/virtual_time.h"
#include "platform/protocol/quill_pane.h"
#include "plugin/webkit/unreachable_page.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/log_capture.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
using channel::List;
using channel::Value;
using plugin::webkit::UnreachablePage;
using std::chrono::seconds;

constexpr const char* kOwnPage =
    "document.readyState === 'complete' && document.getElementById('retry') !== null && "
    "document.getElementById('retry').textContent === 'Retry'";
constexpr const char* kServicePage =
    "document.title === 'Page A' && document.readyState === 'complete'";

class Unreachable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    harness_ = std::make_unique<PluginHarness>();
    harness_->start();
  }
  static void TearDownTestSuite() { harness_.reset(); }

  // The service's address with nothing listening there; our page up for it.
  void showUnreachable() {
    server.stopListening();
    h.call(method::kLoadUrl, server.url("/a.html"));
    h.waitForPage(kOwnPage);
  }

  PluginHarness& h = *harness_;
  static inline std::unique_ptr<PluginHarness> harness_;
  async::VirtualTime time;
  TestPages server;
};

TEST(UnreachableDelay, GrowsFromFiveSecondsToFiveMinutes) {
  const struct {
    int failures;
    int seconds;
  } cases[] = {{1, 5}, {2, 10}, {3, 20}, {4, 40}, {6, 160}, {7, 300}, {8, 300}, {1000, 300}};
  for (const auto& c : cases)
    EXPECT_EQ(UnreachablePage::retryDelay(c.failures), seconds(c.seconds)) << c.failures;
}

TEST_F(Unreachable, OwnPageSaysSoAndTriesAgainAtGrowingIntervalsUntilThePageIsBack) {
  quill::testing::LogCapture log;
  showUnreachable();
  EXPECT_NE(h.eval("document.body.innerText.includes('Le service est injoignable') && "
                   "document.body.innerText.includes('The service cannot be reached')"),
            Value{false});
  EXPECT_NE(log.text().find("cannot be reached; trying again in 5 s"), std::string::npos)
      << log.text();

  // Still unreachable after 5 s: the next try waits 10 s.
  log.clear();
  time.advance(seconds(5));
  waitUntil([&] { return log.text().find("trying again in 10 s") != std::string::npos; },
            "the second failure");

  server.listen();
  time.advance(seconds(9));
  EXPECT_EQ(h.eval(kOwnPage), Value{true});  // not yet tried again
  time.advance(seconds(1));
  h.waitForPage(kServicePage);
  EXPECT_EQ(h.eval("location.href"), Value{server.url("/a.html")});

  // Back to normal: no try is left waiting.
  log.clear();
  time.advance(std::chrono::minutes(10));
  time.runUntilIdle();
  EXPECT_EQ(log.text().find("cannot be reached"), std::string::npos) << log.text();
  EXPECT_EQ(h.eval(kServicePage), Value{true});
}

TEST_F(Unreachable, RetryAndTheNetworkComingBackTryAtOnce) {
  showUnreachable();
  server.listen();
  // The button, as the page's own script runs it.
  h.call(method::kExecuteJavaScript, List{"document.getElementById('retry').click()"});
  h.waitForPage(kServicePage);

  showUnreachable();
  server.listen();
  g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE);
  h.waitForPage(kServicePage);
}

TEST_F(Unreachable, AnotherAddressStopsTheTries) {
  showUnreachable();
  TestPages other;
  h.load(other.url("/b.html"));
  server.listen();
  time.advance(std::chrono::minutes(10));
  time.runUntilIdle();
  EXPECT_EQ(h.eval("location.href"), Value{other.url("/b.html")});
}

TEST_F(Unreachable, ARefusedCertificateKeepsTheEnginesPageAndIsNotTriedAgain) {
  TestPages https(TestPages::Scheme::HttpsSelfSigned);
  quill::testing::LogCapture log;
  h.call(method::kLoadUrl, https.url("/colour.html"));
  waitUntil([&] { return log.text().find("Refused ") != std::string::npos; }, "the refusal");
  h.waitForPage("document.readyState === 'complete' && document.body !== null");
  time.advance(std::chrono::minutes(10));
  time.runUntilIdle();
  EXPECT_EQ(h.eval("document.getElementById('retry') === null"), Value{true});
  EXPECT_EQ(log.text().find("cannot be reached"), std::string::npos) << log.text();
}

}  // namespace
}  // namespace quill::test
