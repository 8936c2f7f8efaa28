// Frames of a page of known colour, read back from the texture at the display's scale (the
// plugin_frames_scale2_test run sets GDK_SCALE=2).
#include <gtest/gtest.h>

#include <memory>

#include "platform/protocol/quill_pane.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
constexpr std::uint32_t kBlue = 0x3366cc, kRed = 0xff0000, kBlack = 0;

class PluginFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<TestPages>();
    harness_ = std::make_unique<PluginHarness>();
    harness_->start(harness_->window().get_scale_factor());
  }
  static void TearDownTestSuite() { server_.reset(); }

  PluginHarness& h = *harness_;
  TestPages& server = *server_;
  const int scale = h.window().get_scale_factor();
  static inline std::unique_ptr<TestPages> server_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

TEST_F(PluginFrames, PageOfKnownColourIsCrispAtTheDisplayScale) {
  auto texture = h.texture();
  ASSERT_TRUE(texture);
  h.load(server.url("/colour.html"));
  waitUntil(
      [&] {
        const auto f = readFrame(*texture, 400, 700);
        return f.scale == scale && f.at(200 * scale, 350 * scale) == kBlue;
      },
      "a blue frame");

  const auto frame = readFrame(*texture, 400, 700);
  EXPECT_EQ(frame.at(0, 0), kBlue);
  EXPECT_EQ(frame.at(400 * scale - 1, 700 * scale - 1), kBlue);
  // The frame ends where the view does: nothing past 400 x 700 logical pixels.
  EXPECT_EQ(frame.at(400 * scale, 350 * scale), kBlack);
  EXPECT_EQ(frame.at(200 * scale, 700 * scale), kBlack);
  // A one-pixel line covers exactly `scale` rows of device pixels: rendered at that scale, not
  // scaled up from a smaller one.
  EXPECT_EQ(frame.at(200 * scale, 100 * scale - 1), kBlue);
  for (int row = 0; row < scale; ++row) EXPECT_EQ(frame.at(200 * scale, 100 * scale + row), kRed);
  EXPECT_EQ(frame.at(200 * scale, 101 * scale), kBlue);

  // A change on the page reaches the registry as a new frame by itself: a notification comes whose
  // frame is green. At scale 1 the frame is the off-screen window's live surface, which can turn
  // green before its damage is announced, so the pixel alone proves nothing.
  bool greenAnnounced = false;
  const auto listening = texture->addListener([&] {
    greenAnnounced =
        greenAnnounced || readFrame(*texture, 400, 700).at(200 * scale, 350 * scale) == 0x00ff00;
  });
  h.call(method::kExecuteJavaScript, channel::List{"document.body.style.background = '#00ff00'"});
  waitUntil([&] { return greenAnnounced; }, "a notification of a green frame");
  texture->removeListener(listening);
}

// The page's own GL works off-screen: its shader draws, it reads its pixels back, and what it drew
// reaches the frames.
TEST_F(PluginFrames, AWebGlCanvasDrawsAndReachesTheFrame) {
  auto texture = h.texture();
  h.load(server.url("/webgl.html"));
  EXPECT_EQ(std::get<std::string>(h.eval("drawn")), "0,255,0,255");
  waitUntil([&] { return readFrame(*texture, 400, 700).at(200 * scale, 350 * scale) == 0x00ff00; },
            "a green frame");
}

TEST_F(PluginFrames, SetSizeResizesTheFrame) {
  h.load(server.url("/colour.html"));
  h.call(method::kSetSize, channel::List{static_cast<double>(scale), 300.0, 200.5});
  auto texture = h.texture();
  // 200.5 is rounded up, so the frame covers the whole surface.
  waitUntil(
      [&] {
        const auto f = readFrame(*texture, 400, 700);
        return f.at(299 * scale, 200 * scale) == kBlue && f.at(300 * scale, 100) == kBlack &&
               f.at(100, 201 * scale) == kBlack;
      },
      "a 300 x 201 frame");
  EXPECT_EQ(h.eval("window.innerWidth"), channel::Value{300});
}

}  // namespace
}  // namespace quill::test
