// The program window's state reaches the page, on a display whose windows a window manager manages
// (with_window_manager.sh): minimised, hidden or on another workspace, the page is hidden, its
// animation frames stop and nothing is drawn; back on screen it is visible, drawn as it is now,
// with the focus it had.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/protocol/quill_pane.h"
#include "plugin/webkit/offscreen_host.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/plugin/webkit/x_workspace.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
using channel::List;
using channel::Value;

constexpr std::uint32_t kGreen = 0x00ff00;

// The off-screen window the plug-in renders the view in.
GtkWidget* offscreenWindow() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = toplevels; l; l = l->next)
    if (quill::plugin::webkit::isOffscreenHost(l->data)) found = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  return found;
}

// Whether assistive technologies find `window` among the application's windows.
bool listedForAssistiveTechnologies(GtkWidget* window) {
  AtkObject* root = atk_get_root();
  AtkObject* accessible = gtk_widget_get_accessible(window);
  bool listed = false;
  for (int i = 0; i < atk_object_get_n_accessible_children(root); ++i) {
    AtkObject* child = atk_object_ref_accessible_child(root, i);
    listed = listed || child == accessible;
    g_object_unref(child);
  }
  return listed;
}

struct WayAway {
  const char* name;
  std::function<void(Gtk::Window&)> leave, back;
};

const WayAway kWaysAway[] = {
    {"minimised and restored", [](Gtk::Window& w) { w.iconify(); },
     [](Gtk::Window& w) { w.deiconify(); }},
    {"hidden and shown", [](Gtk::Window& w) { w.hide(); }, [](Gtk::Window& w) { w.show(); }},
    {"on another workspace and back",
     [](Gtk::Window& w) { moveToWorkspace(w.get_window()->gobj(), 1); },
     [](Gtk::Window& w) { moveToWorkspace(w.get_window()->gobj(), 0); }},
};

class WindowVisibility : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<TestPages>();
    harness_ = std::make_unique<PluginHarness>();
    harness_->start();
  }
  static void TearDownTestSuite() { server_.reset(); }

  // Waits until the page has had `count` more animation frames than `since`.
  void waitForAnimationFrames(const Value& since, int count) {
    h.waitForScript("animationFrames >= " + std::to_string(std::get<std::int64_t>(since) + count));
  }

  // Waits for half a second of the page's own time.
  void letThePageRun() {
    const auto now = h.eval("Math.ceil(performance.now())");
    h.waitForScript("performance.now() > " + std::to_string(std::get<std::int64_t>(now) + 500));
  }

  PluginHarness& h = *harness_;
  TestPages& server = *server_;
  static inline std::unique_ptr<TestPages> server_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

TEST_F(WindowVisibility, ThePageIsHiddenWhileTheProgramWindowIsAwayAndDrawnAsItIsOnItsReturn) {
  auto texture = h.texture();
  ASSERT_TRUE(texture);
  GtkWidget* offscreen = offscreenWindow();
  ASSERT_NE(offscreen, nullptr);
  h.call(method::kSetClientFocus, List{true});
  for (const auto& way : kWaysAway) {
    SCOPED_TRACE(way.name);
    h.load(server.url("/visibility.html"));
    h.eval("document.getElementById('field').focus(), true");
    h.waitForScript(
        "document.visibilityState === 'visible' && document.hasFocus() && "
        "document.activeElement.id === 'field'");
    waitForAnimationFrames(h.eval("animationFrames"), 3);

    // Each frame's colour where nothing moves, from the time the window leaves.
    std::vector<std::uint32_t> colours;
    const auto listening =
        texture->addListener([&] { colours.push_back(readFrame(*texture, 400, 700).at(5, 690)); });
    way.leave(h.window());
    h.waitForScript("document.visibilityState === 'hidden' && changes.join() === 'hidden'");
    const auto animationFrames = h.eval("animationFrames");
    const auto framesAway = colours.size();
    letThePageRun();
    EXPECT_EQ(h.eval("animationFrames"), animationFrames);
    EXPECT_EQ(colours.size(), framesAway);

    // The page changes while nothing shows it. Back on screen, the first frame is the page as it
    // is now, by itself: not the blank and the old page that the view's window paints first.
    h.call(method::kExecuteJavaScript, List{"document.body.style.background = '#00ff00'"});
    colours.clear();
    way.back(h.window());
    h.waitForScript(
        "document.visibilityState === 'visible' && changes.join() === 'hidden,visible'");
    waitUntil([&] { return !colours.empty() && colours.back() == kGreen; },
              "a frame of the page as it is now");
    for (const auto colour : colours) EXPECT_EQ(colour, kGreen);
    waitForAnimationFrames(animationFrames, 3);
    EXPECT_EQ(h.eval("document.hasFocus() && document.activeElement.id === 'field'"), Value{true});
    // Still drawn where the program's window shows it, still not a window of its own to
    // assistive technologies.
    EXPECT_EQ(gdk_offscreen_window_get_embedder(gtk_widget_get_window(offscreen)),
              h.window().get_window()->gobj());
    EXPECT_FALSE(listedForAssistiveTechnologies(offscreen));
    texture->removeListener(listening);
  }
}

// The page's window is active while the program window is, as an on-screen view's window is, and
// the page's focus follows the program's word alone. The engine keeps its copy of the page only
// for a view in an active window; without it, a redraw waits up to half a second for the page to
// paint anew, as happened when the page started to load after a wait without the focus.
TEST_F(WindowVisibility, ThePageWindowIsActiveWhileTheProgramWindowIsWithOrWithoutTheFocus) {
  GtkWidget* offscreen = offscreenWindow();
  ASSERT_NE(offscreen, nullptr);
  h.load(server.url("/visibility.html"));
  h.window().present();
  waitUntil([&] { return h.window().is_active(); }, "the program window to be active");

  struct Step {
    const char* name;
    bool focus;
  };
  for (const Step step : {Step{"without the focus", false}, Step{"with the focus", true},
                          Step{"the focus taken back", false}}) {
    SCOPED_TRACE(step.name);
    h.call(method::kSetClientFocus, List{step.focus});
    h.waitForScript(std::string("document.hasFocus() === ") + (step.focus ? "true" : "false"));
    EXPECT_TRUE(gtk_window_is_active(GTK_WINDOW(offscreen)));
  }

  // Another window of the desktop's takes the focus: the page's window is no longer active.
  Gtk::Window other;
  other.set_default_size(100, 100);
  other.show();
  other.present();
  waitUntil([&] { return !h.window().is_active(); }, "the other window to take the focus");
  waitUntil([&] { return !gtk_window_is_active(GTK_WINDOW(offscreen)); },
            "the page's window to be inactive");
  EXPECT_EQ(h.eval("document.hasFocus()"), Value{false});
  other.hide();
  h.window().present();
  waitUntil([&] { return gtk_window_is_active(GTK_WINDOW(offscreen)); },
            "the page's window to be active again");
}

}  // namespace
}  // namespace quill::test
