/*
 * Checks that the load callback runs once, whichever of three triggers comes first: the window's
 * first frame, the time bound, or a failed set-up. Time is virtual, while the frames come from a
 * real window.
 */
#include "app/plugin_loading.h"

#include <gtest/gtest.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include "platform/async/virtual_time.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait.h"

namespace quill::app {
namespace {

class PluginLoadingTest : public ::testing::Test {
 protected:
  // gtkmm's wrapper types must be registered before the fixture builds its Gtk::Window.
  static void SetUpTestSuite() { Gtk::Main::init_gtkmm_internals(); }

  async::VirtualTime time_;
  testing::LogCapture log_;
  Gtk::Window window_;
  int loads_ = 0;
  // Declared last, as it uses the window and the counter and must go before them and the virtual
  // clock.
  PluginLoading loading_{window_, [this] { ++loads_; }};
};

TEST_F(PluginLoadingTest, LoadsOnceAfterTheFirstFrameAndSaysNothing) {
  loading_.windowShowing();
  window_.show();
  ASSERT_TRUE(testing::waitFor([&] { return loads_ == 1; }));
  // Another frame and twice the bound: a trigger still armed would make the count 2.
  window_.queue_draw();
  time_.advance(PluginLoading::kFirstFrameBound * 2);
  async::runLoopUntilIdle();
  EXPECT_EQ(loads_, 1);
  EXPECT_EQ(log_.text().find("Loading the web view"), std::string::npos) << log_.text();
}

TEST_F(PluginLoadingTest, AWindowThatNeverDrawsLoadsItAnywayAtTheBoundWithWhy) {
  loading_.windowShowing();  // but the window never shows
  // One millisecond short of the bound, then exactly on it.
  time_.advance(PluginLoading::kFirstFrameBound - std::chrono::milliseconds(1));
  EXPECT_EQ(loads_, 0);
  time_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(loads_, 1);
  EXPECT_NE(log_.text().find("Loading the web view now, as the window has not drawn its first "
                             "frame within 5 s of being shown"),
            std::string::npos)
      << log_.text();
}

TEST_F(PluginLoadingTest, AFailedSetUpLoadsItAtOnceWithWhyAndTheFrameLaterDoesNotAgain) {
  loading_.windowSetUpFailed("no display answered");
  EXPECT_EQ(loads_, 1);
  EXPECT_NE(log_.text().find("Loading the web view now, as the window's set-up failed: no "
                             "display answered"),
            std::string::npos)
      << log_.text();
  // The window now maps and is announced after all, which must not load a second time.
  window_.show();
  ASSERT_TRUE(testing::waitFor([&] { return window_.get_mapped(); }));
  async::runLoopUntilIdle();
  loading_.windowShowing();
  time_.advance(PluginLoading::kFirstFrameBound * 2);
  EXPECT_EQ(loads_, 1);
}

}  // namespace
}  // namespace quill::app
