#include <gtest/gtest.h>

#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/log_capture.h"

namespace quill::plugin::testing {
namespace {

// Each control fills a row 40 pixels high, so row n is clicked at y = 40 n + 20.
const char kOpenerPage[] = R"html(<style>body{margin:0} a,button{display:block;height:40px;
width:300px;margin:0;padding:0;border:0}</style>
<a href="/opened?by=link" target="_blank">link</a>
<button onclick="window.open('javascript:document.title=`ran`'); window.clicked = 1">script
address</button>
<button onclick="window.open('data:text/html,<b>shown</b>'); window.clicked = 1">data
address</button>)html";

struct NewWindowCase {
  std::string name;
  int row;
  std::string landsOn;  // the view's address afterwards, "" for "stays on the opener"
  std::string logged;   // what the log says, "" for nothing
};

void PrintTo(const NewWindowCase& c, std::ostream* out) { *out << c.name; }

class NewWindow : public ::testing::TestWithParam<NewWindowCase> {};

// A link with a target opens in the same view; a window.open() of an address that is not a web
// one opens nothing. (A window.open() of a web address gets a pop-up: popups_test.)
TEST_P(NewWindow, LinksOpenInTheSameViewOtherAddressesNowhere) {
  const NewWindowCase& c = GetParam();
  World& w = world();
  w.server.serve("/opened", Response("<title>opened</title>here"));
  loadPage("/opener", kOpenerPage);
  int loads = w.finishedLoads;
  quill::testing::LogCapture log;
  click(100, 40 * c.row + 20);
  if (!c.landsOn.empty()) {
    EXPECT_TRUE(waitUntil([&] { return w.finishedLoads > loads; }));
    EXPECT_STREQ(webkit_web_view_get_uri(w.view), w.server.url(c.landsOn).c_str());
  } else {
    // window.open has returned, so the view was asked; the page is still the opener and the
    // address did not run in it.
    EXPECT_TRUE(waitForScript("String(window.clicked)", "1"));
    EXPECT_EQ(evaluate("location.pathname + ' ' + document.title"), "/opener ");
  }
  EXPECT_EQ(log.text(), c.logged);
  EXPECT_EQ(windowsLeft(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewWindow,
    ::testing::Values(NewWindowCase{"blankTarget", 0, "/opened?by=link", ""},
                      NewWindowCase{"javascriptAddress", 1, "",
                                    "New window not opened: javascript:document.title=`ran`\n"},
                      NewWindowCase{"dataAddress", 2, "",
                                    "New window not opened: data:text/html,<b>shown</b>\n"}),
    [](const auto& info) { return info.param.name; });

// This program has no application (GApplication), so notifications are refused too, and said so.
TEST(Permissions, EveryRequestIsDeniedAndSaid) {
  loadPage("/asks", "<p>asks");
  quill::testing::LogCapture log;
  evaluate(R"(
    navigator.geolocation.getCurrentPosition(() => window.geo = 'granted',
                                             e => window.geo = 'error ' + e.code);
    Notification.requestPermission().then(p => window.notes = p);
    navigator.permissions.query({name: 'geolocation'}).then(s => window.state = s.state);
    0)");
  // Code 1 is PERMISSION_DENIED; a granted request would fail with 2 (no position here).
  EXPECT_TRUE(waitForScript("String(window.geo)", "error 1"));
  EXPECT_TRUE(waitForScript("String(window.notes)", "denied"));
  EXPECT_TRUE(waitForScript("String(window.state)", "denied"));
  EXPECT_NE(log.text().find("Permission denied: location\n"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("Permission denied: notifications (the program has no application to "
                            "show them through)\n"),
            std::string::npos)
      << log.text();
  EXPECT_EQ(windowsLeft(), "");
}

}  // namespace
}  // namespace quill::plugin::testing
