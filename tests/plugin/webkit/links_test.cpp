// Links the user clicks to another site open in the default browser, on the real engine: GIO's
// default handler for http, https and mailto is a recording stand-in registered in the test's own
// XDG folders.
#include <gtest/gtest.h>

#include <memory>

#include "platform/protocol/quill_pane.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/log_capture.h"
#include "tests/support/recording_handler.h"

namespace quill::test {
namespace {


namespace method = protocol::method;
using channel::List;
using channel::Value;

// The default browser and mail program, recording each address it is given.
struct RecordingBrowser : quill::testing::RecordingHandler {
  RecordingBrowser()
      : RecordingHandler(
            "quill-test-browser",
            {"x-scheme-handler/http", "x-scheme-handler/https", "x-scheme-handler/mailto"}, "%u") {}
};

class PluginLinks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    browser_ = std::make_unique<RecordingBrowser>();
    server_ = std::make_unique<TestPages>();
    harness_ = std::make_unique<PluginHarness>();
    harness_->start();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    std::remove(browser_->opened.c_str());
    // The service is the site the program loads, 127.0.0.1.
    h.load(server.url("/links.html"));
  }

  void clickOn(const std::string& id) {
    const auto middle = [&](const char* axis) {
      return std::get<std::int64_t>(h.eval("(r => Math.round(r." + std::string(axis) +
                                           "))(document.getElementById('" + id +
                                           "').getBoundingClientRect())"));
    };
    const List at{middle("left") + 20, middle("top") + 20};
    h.call(method::kCursorClickDown, at);
    h.call(method::kCursorClickUp, at);
  }
  std::string opened() const { return browser_->got(); }
  std::string address() { return std::get<std::string>(h.eval("location.href")); }

  PluginHarness& h = *harness_;
  TestPages& server = *server_;
  static inline std::unique_ptr<RecordingBrowser> browser_;
  static inline std::unique_ptr<TestPages> server_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

TEST_F(PluginLinks, ALinkToAnotherSiteOpensInTheDefaultBrowserAndTheViewStays) {
  const struct {
    const char* link;
    const char* start;  // of the address the default browser gets
    const char* end;
  } cases[] = {{"outside", "http://localhost:", "/b.html?plain\n"},
               {"blank", "http://localhost:", "/b.html?blank\n"},
               {"mail", "mailto:alice@example.com?subject=Hi", "\n"}};
  for (const auto& c : cases) {
    std::remove(browser_->opened.c_str());
    clickOn(c.link);
    waitUntil([&] { return !opened().empty(); },
              std::string("the default browser to be given the link ") + c.link);
    const std::string got = opened();
    EXPECT_EQ(got.rfind(c.start, 0), 0u) << got;
    EXPECT_TRUE(got.ends_with(c.end) && got.find('\n') == got.size() - 1) << "once: " << got;
    EXPECT_EQ(address(), server.url("/links.html")) << c.link;
  }
}

TEST_F(PluginLinks, ALinkWithinTheSiteAndAScriptedNavigationStayInTheView) {
  clickOn("inside");
  h.waitForScript("document.title === 'Page B'");
  h.load(server.url("/links.html"));
  // A script goes where it likes, as a sign-in flow does through other sites.
  h.call(method::kExecuteJavaScript,
         List{"location.href = document.getElementById('outside').href"});
  h.waitForScript("location.hostname === 'localhost' && document.title === 'Page B'");
  EXPECT_EQ(opened(), "");
}

TEST_F(PluginLinks, ALinkOfAnotherSchemeIsRefusedWithALine) {
  quill::testing::LogCapture log;
  clickOn("ftp");
  waitUntil(
      [&] {
        return log.text().find("Refused a link to ftp://127.0.0.1/file") != std::string::npos;
      },
      "the refusal in the log");
  EXPECT_EQ(address(), server.url("/links.html"));
  EXPECT_EQ(opened(), "");
}

}  // namespace
}  // namespace quill::test
