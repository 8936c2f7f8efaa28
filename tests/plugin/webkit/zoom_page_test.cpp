// The page's zoom on the real engine: Ctrl+wheel that the page leaves alone zooms in steps, one it
// prevents does not, the level is kept per site and taken up again where the profile's file
// already held it, and clicks land where the zoomed page is drawn; at the display's scale (the
// plugin_zoom_page_scale2_test run sets GDK_SCALE=2).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/protocol/quill_pane.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/files.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
using channel::List;
using channel::Value;

std::string zoomFile() {
  return std::string(g_getenv("XDG_DATA_HOME")) + "/quill/zoom-levels.json";
}

class PluginZoom : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // As an earlier run left it: read as the profile is first used.
    quill::testing::writeFile(zoomFile(), "{\"localhost\": 1.5}");
    server_ = std::make_unique<TestPages>();
    harness_ = std::make_unique<PluginHarness>();
    harness_->start(harness_->window().get_scale_factor());
  }
  static void TearDownTestSuite() { server_.reset(); }

  // The same page on another site: "localhost" is not "127.0.0.1".
  std::string pageOn(const std::string& host) {
    std::string url = server.url("/zoom.html");
    return url.replace(url.find("127.0.0.1"), 9, host);
  }
  // The page's width in CSS pixels (whole ones): the view's 400 over the zoom. The engine leaves
  // devicePixelRatio at the display's scale.
  void waitForZoom(double level) {
    h.waitForScript(
        "Math.abs(innerWidth - 400 / " + std::to_string(level) +
        ") < 1 && devicePixelRatio === " + std::to_string(h.window().get_scale_factor()));
  }
  void wheel(int dy, protocol::Modifiers modifiers) {
    h.call(method::kSetScrollDelta, List{200, 200, 0, dy, static_cast<std::int64_t>(modifiers)});
  }
  void waitForWheels(int count) { h.waitForScript("wheels.length === " + std::to_string(count)); }

  PluginHarness& h = *harness_;
  TestPages& server = *server_;
  static inline std::unique_ptr<TestPages> server_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

TEST_F(PluginZoom, CtrlWheelTheyLeaveAloneZoomsEachSiteAndIsKept) {
  constexpr auto kCtrl = protocol::modifier::kControl;
  constexpr int kUp = -40, kDown = 40;  // one notch
  h.load(pageOn("localhost"));
  waitForZoom(1.5);  // 150 %, as the file had it
  h.load(pageOn("127.0.0.1"));
  waitForZoom(1);  // another site: 100 %

  wheel(kUp, kCtrl);
  waitForWheels(1);
  waitForZoom(1.1);                                 // 110 %
  EXPECT_EQ(h.eval("scrollY === 0"), Value(true));  // zoomed, not scrolled
  EXPECT_NE(quill::testing::readFile(zoomFile()).find("\"127.0.0.1\": 1.1"), std::string::npos)
      << quill::testing::readFile(zoomFile());

  // Prevented by the page: no step. The next one, left alone, goes from 110 % to 100 %, not from
  // 125 %.
  h.eval("prevent = true");
  wheel(kUp, kCtrl);
  waitForWheels(2);
  h.eval("prevent = false");
  wheel(kDown, kCtrl);
  waitForWheels(3);
  waitForZoom(1);
  EXPECT_EQ(std::get<std::string>(h.eval("wheels.join()")), "ctrl -1,ctrl -1,ctrl 1");

  // A wheel without Ctrl scrolls, at any zoom.
  wheel(kDown, 0);
  h.waitForScript("scrollY > 0");
  waitForZoom(1);

  // The other site kept its own level.
  h.load(pageOn("localhost"));
  waitForZoom(1.5);
}

TEST_F(PluginZoom, AClickLandsWhereTheZoomedPageDrawsIt) {
  h.load(pageOn("localhost"));
  waitForZoom(1.5);
  // The target is at 100, 300 to 200, 350 in CSS pixels: at 150 % it is drawn at 150, 450 to
  // 300, 525, and the unzoomed place (150, 325) is outside it.
  for (auto [x, y] : {std::pair{225, 487}, std::pair{150, 325}}) {
    h.call(method::kCursorMove, List{x, y});
    h.call(method::kCursorClickDown, List{x, y});
    h.call(method::kCursorClickUp, List{x, y});
  }
  h.waitForScript("clicks.length === 2");
  EXPECT_EQ(std::get<std::string>(h.eval("clicks.join()")), "target,BODY");
}

}  // namespace
}  // namespace quill::test
