#include "webview/src/surface_accessible.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/offscreenwindow.h>
#include <gtkmm/window.h>

#include <memory>

#include "platform/async/virtual_time.h"
#include "platform/protocol/quill_pane.h"
#include "tests/webview/fake_plugin.h"
#include "tests/webview/gtk_wait.h"
#include "webview/src/webview.h"

namespace quill::webview {
namespace {

using channel::Value;
using quill::testing::waitFor;

AtkObject* accessibleOf(Gtk::Widget& widget) { return gtk_widget_get_accessible(widget.gobj()); }

// A page stand-in: a real widget's accessible in an off-screen window of its own, published with
// the frames of one texture, as the plug-in does with its view's.
struct SurfaceAccessibleTest : ::testing::Test {
  static void SetUpTestSuite() { quill::testing::initGtkmm(); }

  SurfaceAccessibleTest() {
    offscreen.add(page);
    offscreen.show_all();
    source->setAccessible(accessibleOf(page));
  }
  // What a surface sent on its way (its size) is delivered while the channel is still there.
  void TearDown() override { time.runUntilIdle(); }

  // A controller whose "init" named the texture `id`, once the loop has run.
  std::shared_ptr<WebViewController> controllerFor(std::int64_t id) {
    plugin.answer(protocol::method::kInit, Value(id));
    auto controller = std::make_shared<WebViewController>(messenger);
    controller->initialize();
    time.runUntilIdle();
    return controller;
  }

  async::VirtualTime time;
  channel::Messenger messenger;
  FakePlugin plugin{messenger};
  texture::TextureRegistry textures;
  std::shared_ptr<texture::TextureSource> source = std::make_shared<texture::TextureSource>();
  std::int64_t id = textures.registerTexture(source);
  Gtk::OffscreenWindow offscreen;
  Gtk::Button page{"page"};
};

TEST_F(SurfaceAccessibleTest, TheSurfaceHoldsThePageItDrawsAsItsOneChild) {
  Gtk::Window window;
  auto* surface = Gtk::make_managed<WebView>(controllerFor(id), textures);
  window.add(*surface);
  AtkObject* hosting = accessibleOf(*surface);
  EXPECT_EQ(atk_object_get_role(hosting), ATK_ROLE_FILLER);
  ASSERT_EQ(atk_object_get_n_accessible_children(hosting), 1);
  AtkObject* child = atk_object_ref_accessible_child(hosting, 0);
  EXPECT_EQ(child, accessibleOf(page));
  g_object_unref(child);
  EXPECT_EQ(atk_object_ref_accessible_child(hosting, 1), nullptr);
  EXPECT_EQ(atk_object_get_parent(accessibleOf(page)), hosting);
  EXPECT_EQ(atk_object_get_parent(hosting), accessibleOf(window)) << "in the window's tree";
}

TEST_F(SurfaceAccessibleTest, ASurfaceWithoutAPageHasNoChild) {
  for (const std::int64_t texture :
       {std::int64_t{0}, textures.registerTexture(std::make_shared<texture::TextureSource>())}) {
    SCOPED_TRACE(texture);
    WebView surface(controllerFor(texture), textures);
    EXPECT_EQ(atk_object_get_n_accessible_children(accessibleOf(surface)), 0);
    EXPECT_EQ(atk_object_ref_accessible_child(accessibleOf(surface), 0), nullptr);
  }
}

// A surface made before "init" was answered finds its texture at its first draw: assistive
// technologies hear that it has a child from then on.
TEST_F(SurfaceAccessibleTest, APageFoundLaterIsAnnouncedAsAddedChild) {
  plugin.answer(protocol::method::kInit, Value(id));
  auto controller = std::make_shared<WebViewController>(messenger);
  Gtk::Window window;
  window.set_default_size(400, 700);
  auto* surface = Gtk::make_managed<WebView>(controller, textures);
  window.add(*surface);
  AtkObject* hosting = accessibleOf(*surface);
  EXPECT_EQ(atk_object_get_n_accessible_children(hosting), 0);
  AtkObject* added = nullptr;
  g_signal_connect(
      hosting, "children-changed::add",
      G_CALLBACK(+[](AtkObject*, guint, AtkObject* child, AtkObject** out) { *out = child; }),
      &added);
  controller->initialize();
  time.runUntilIdle();
  window.show_all();
  ASSERT_TRUE(waitFor([&] { return added != nullptr; }));
  EXPECT_EQ(added, accessibleOf(page));
  EXPECT_EQ(atk_object_get_n_accessible_children(hosting), 1);
  window.remove();
}

// The screen replaces its surface (spinner, then the surface again): the page follows the surface
// that shows it and is never left as the child of one that has gone.
TEST_F(SurfaceAccessibleTest, ThePageMovesToTheNextSurfaceAndLeavesTheOneThatGoes) {
  auto controller = controllerFor(id);
  Gtk::Window window;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    auto surface = std::make_unique<WebView>(controller, textures);
    window.add(*surface);
    AtkObject* hosting = accessibleOf(*surface);
    EXPECT_EQ(atk_object_get_parent(accessibleOf(page)), hosting);
    g_object_ref(hosting);
    surface.reset();  // as the screen does with the content it no longer shows
    EXPECT_EQ(atk_object_get_n_accessible_children(hosting), 0);
    EXPECT_NE(atk_object_get_parent(accessibleOf(page)), hosting);
    g_object_unref(hosting);
  }
}

}  // namespace
}  // namespace quill::webview
