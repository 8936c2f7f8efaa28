// Light or dark as the desktop prefers, on the real engine: the desktop's settings portal of the
// test's own on a private session bus, read by the program's reader into GTK's settings, which the
// plug-in's view shares. What the page's media query says and when its change event fires; our
// own page's colours; the frames before the page's first one. ThemeAlone runs with no portal, once
// as it is (light) and once with GTK_THEME=Adwaita:dark (dark); DarkStyle with a portal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/appearance/colour_scheme.h"
#include "platform/async/virtual_time.h"
#include "platform/protocol/quill_pane.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/settings_portal.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
using channel::Value;
using quill::testing::SettingsPortal;

constexpr std::uint32_t kBlue = 0x3366cc;
constexpr std::uint32_t kDark = 1, kLight = 2;
constexpr const char* kPageIsDark = "matchMedia('(prefers-color-scheme: dark)').matches";
constexpr const char* kOwnPage =
    "document.readyState === 'complete' && document.getElementById('retry') !== null";
constexpr const char* kOwnPageBackground = "getComputedStyle(document.body).backgroundColor";

// The session bus of the whole program, made before anything connects to one; the reader of the
// desktop's preference on it, as the program makes it before its window.
testing::PrivateSessionBus& bus() {
  static testing::PrivateSessionBus bus;
  // GDBus keeps the process's connection to it, which must outlive the bus without ending the
  // process.
  static const glib::GObjectPtr<GDBusConnection> connection = [] {
    glib::GObjectPtr<GDBusConnection> made(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (made) g_dbus_connection_set_exit_on_close(made.get(), FALSE);
    return made;
  }();
  return bus;
}
void startReader() {
  bus();
  static appearance::DesktopColourScheme reader(gtk_settings_get_default());
}

std::uint32_t rgbOf(const GdkRGBA& c) {
  const auto byte = [](double v) { return static_cast<std::uint32_t>(v * 255 + 0.5); };
  return byte(c.red) << 16 | byte(c.green) << 8 | byte(c.blue);
}

// The background the program window's theme paints.
std::uint32_t themeBackground(Gtk::Window& window) {
  GdkRGBA colour{1, 1, 1, 1};
  gtk_style_context_lookup_color(window.get_style_context()->gobj(), "theme_bg_color", &colour);
  return rgbOf(colour);
}

bool isDark(std::uint32_t rgb) {
  return (rgb >> 16 & 0xff) + (rgb >> 8 & 0xff) + (rgb & 0xff) < 3 * 128;
}

std::uint32_t centreOf(const texture::TextureSource& texture) {
  return readFrame(texture, 400, 700).at(200, 350);
}

// Our page for an address where nothing listens.
void showUnreachable(PluginHarness& h) {
  TestPages gone;
  const auto url = gone.url("/a.html");
  gone.stopListening();
  h.call(method::kLoadUrl, url);
  h.waitForPage(kOwnPage);
}

TEST(ThemeAlone, WithoutAPortalThePageAndOurOwnAreAsTheThemeIsFromTheStart) {
  const char* theme = std::getenv("GTK_THEME");
  const bool dark = theme != nullptr && std::string(theme).ends_with(":dark");
  startReader();
  async::VirtualTime time;  // our page's tries wait in virtual time
  static PluginHarness h;   // as every harness, it lives until the process ends
  h.start();
  const auto texture = h.texture();
  // The off-screen window's background, then the view's: the theme's, or the engine's white.
  waitUntil([&] { return texture->currentFrame().surface != nullptr; }, "the view's first frame");
  EXPECT_EQ(isDark(centreOf(*texture)), dark) << std::hex << centreOf(*texture);

  TestPages server;
  h.load(server.url("/scheme.html"));
  EXPECT_EQ(h.eval(kPageIsDark), Value{dark});
  showUnreachable(h);
  EXPECT_EQ(h.eval(kOwnPageBackground), Value{dark ? "rgb(36, 36, 36)" : "rgb(250, 250, 250)"});
}

class DarkStyle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus();
    portal_ = std::make_unique<SettingsPortal>(bus(), kDark);
    startReader();
    waitUntil(
        [] {
          gboolean dark = FALSE;
          g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark,
                       nullptr);
          return dark;
        },
        "GTK's settings dark, as the portal says");
    harness_ = std::make_unique<PluginHarness>();
    harness_->start();
  }
  static void TearDownTestSuite() { portal_.reset(); }

  PluginHarness& h = *harness_;
  SettingsPortal& portal = *portal_;
  async::VirtualTime time;
  TestPages server;
  static inline std::unique_ptr<SettingsPortal> portal_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

// The centre pixel of every frame the texture announces while this lives.
class FrameRecorder {
 public:
  explicit FrameRecorder(std::shared_ptr<texture::TextureSource> texture)
      : texture_(std::move(texture)),
        token_(texture_->addListener([this] { pixels.push_back(centreOf(*texture_)); })) {}
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;
  ~FrameRecorder() { texture_->removeListener(token_); }

  std::vector<std::uint32_t> pixels;

 private:
  std::shared_ptr<texture::TextureSource> texture_;
  async::ListenerList::Token token_;
};

// First of the suite: the view has had no page yet.
TEST_F(DarkStyle, NothingWhiteShowsBeforeThePagesFirstFrame) {
  const auto texture = h.texture();
  const std::uint32_t dark = themeBackground(h.window());
  ASSERT_TRUE(isDark(dark)) << std::hex << dark;
  waitUntil([&] { return texture->currentFrame().surface && centreOf(*texture) == dark; },
            "the empty view in the window's dark background");

  // The empty view, as the program has it before its start address: scripts run in it, a
  // preconnect link made and taken out. The engine draws it from then on, in the view's colour.
  FrameRecorder frames(texture);
  h.call(method::kExecuteJavaScript, channel::List{"function abc(e) { return 'abc:' + e }"});
  h.call(method::kPreconnect, server.url("/"));
  h.call(method::kSetSize, channel::List{1.0, 400.0, 699.0});
  waitUntil([&] { return readFrame(*texture, 400, 700).at(200, 699) == 0; },
            "a frame of the new size");
  EXPECT_EQ(centreOf(*texture), dark) << "the empty view";

  // A page that has come as far as its head, then waits for the rest; long enough for the
  // engine to take it before the rest comes (it looks at the first bytes for their type).
  const std::string head =
      "<!DOCTYPE html><html><head><title>Held</title><!--" + std::string(4096, ' ') + "-->";
  server.serve("/held.html",
               testing::Response(head + "<style>html,body{background:#3366cc}</style></head>"
                                        "<body>Here</body></html>")
                   .holdAfter(head.size()));
  h.call(method::kLoadUrl, server.url("/held.html"));
  h.waitForPage("document.title === 'Held'");
  // A frame of the committed document before its body: a new size makes the view draw one.
  h.call(method::kSetSize, channel::List{1.0, 400.0, 700.0});
  waitUntil([&] { return readFrame(*texture, 400, 700).at(200, 699) != 0; },
            "a frame of the new size");
  EXPECT_EQ(centreOf(*texture), dark) << "the committed page before its body";
  server.release("/held.html");
  waitUntil([&] { return centreOf(*texture) == kBlue; }, "the page's own colour");
  for (const auto pixel : frames.pixels) {
    if (pixel != kBlue) {
      EXPECT_EQ(pixel, dark) << "a frame before the page's own";
    }
  }
}

TEST_F(DarkStyle, ThePageFollowsTheDesktopAtOnceWithItsChangeEvents) {
  h.load(server.url("/scheme.html"));
  EXPECT_EQ(h.eval(kPageIsDark), Value{true});
  // A page that colours nothing itself and has not taken the dark scheme is on white, as in any
  // browser, so its black text stays readable.
  const auto texture = h.texture();
  waitUntil([&] { return centreOf(*texture) == 0xffffff; }, "the light page on white");
  portal.setColourScheme(kLight);
  h.waitForScript("changes.join() === 'false'");
  EXPECT_EQ(h.eval(kPageIsDark), Value{false});
  portal.setColourScheme(kDark);
  h.waitForScript("changes.join() === 'false,true'");
  EXPECT_EQ(h.eval(kPageIsDark), Value{true});
}

TEST_F(DarkStyle, OurOwnPageIsDarkWhenTheDesktopIsAndFollowsIt) {
  portal.setColourScheme(kDark);
  showUnreachable(h);
  h.waitForScript(std::string(kOwnPageBackground) + " === 'rgb(36, 36, 36)'");
  portal.setColourScheme(kLight);
  h.waitForScript(std::string(kOwnPageBackground) + " === 'rgb(250, 250, 250)'");
  portal.setColourScheme(kDark);
}

}  // namespace
}  // namespace quill::test
