// The desktop's colour scheme from a settings portal of the test's own, on a private session bus,
// into GTK's real settings: read when the portal is there or comes, followed as it changes, and
// nothing at all without one.
#include "platform/appearance/colour_scheme.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/async/virtual_time.h"
#include "tests/support/desktop_notifications.h"
#include "tests/support/log_capture.h"
#include "tests/support/settings_portal.h"
#include "tests/support/wait.h"

namespace quill::appearance {
namespace {

using testing::SettingsPortal;
using namespace std::chrono_literals;

constexpr std::uint32_t kNoPreference = 0, kDark = 1, kLight = 2;

bool preferDark() {
  gboolean dark = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

void setPreferDark(bool dark) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

// Waits, within a bound, for the setting GTK's theme follows.
void expectPreferDark(bool dark, const char* when) {
  EXPECT_TRUE(testing::waitFor([&] { return preferDark() == dark; }, 10s))
      << when << ": expected " << (dark ? "dark" : "light");
}

TEST(ColourSchemeValue, IsTheNumberInsideAnyVariantsAndNothingElse) {
  const auto u = [](guint32 n) { return g_variant_new_uint32(n); };
  const auto v = [](GVariant* inner) { return g_variant_new_variant(inner); };
  const struct {
    const char* what;
    GVariant* value;
    std::optional<ColourScheme> scheme;
  } cases[] = {
      {"0", u(0), ColourScheme::NoPreference},
      {"1", u(1), ColourScheme::PreferDark},
      {"2", u(2), ColourScheme::PreferLight},
      {"a number the portal does not define", u(7), ColourScheme::NoPreference},
      {"ReadOne's reply", g_variant_new("(v)", u(1)), ColourScheme::PreferDark},
      {"Read's reply, one variant more", g_variant_new("(v)", v(u(1))), ColourScheme::PreferDark},
      {"a signed number", g_variant_new_int32(1), std::nullopt},
      {"a text", v(g_variant_new_string("dark")), std::nullopt},
      {"a tuple of two", g_variant_new("(uu)", 1, 1), std::nullopt},
  };
  for (const auto& c : cases) {
    const glib::GVariantPtr value(g_variant_ref_sink(c.value));
    EXPECT_EQ(colourSchemeOf(value.get()), c.scheme) << c.what;
  }
}

class DesktopPreference : public ::testing::Test {
 protected:
  // One bus for the whole program: GDBus keeps the process's session bus connection once made,
  // which must outlive the bus without ending the process.
  static void SetUpTestSuite() {
    bus_ = std::make_unique<testing::PrivateSessionBus>();
    connection_.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    ASSERT_TRUE(connection_);
    g_dbus_connection_set_exit_on_close(connection_.get(), FALSE);
  }
  static void TearDownTestSuite() {
    bus_.reset();
    connection_.reset();
  }
  void SetUp() override { setPreferDark(false); }
  void TearDown() override { setPreferDark(false); }

  static inline std::unique_ptr<testing::PrivateSessionBus> bus_;
  static inline glib::GObjectPtr<GDBusConnection> connection_;
};

TEST_F(DesktopPreference, IsReadAndFollowedAsTheDesktopChangesIt) {
  SettingsPortal portal(*bus_, kDark);
  DesktopColourScheme scheme(gtk_settings_get_default());
  expectPreferDark(true, "the portal's first answer");
  portal.setColourScheme(kLight);
  expectPreferDark(false, "changed to light");
  portal.setColourScheme(kDark);
  expectPreferDark(true, "changed to dark again");
  portal.setColourScheme(kNoPreference);
  expectPreferDark(false, "no preference");
}

TEST_F(DesktopPreference, IsReadFromAPortalThatHasReadAlone) {
  SettingsPortal portal(*bus_, kDark, SettingsPortal::Kind::BeforeReadOne);
  DesktopColourScheme scheme(gtk_settings_get_default());
  expectPreferDark(true, "the older portal's answer");
}

TEST_F(DesktopPreference, WithoutAPortalNothingChangesOrIsSaidUntilOneComes) {
  testing::LogCapture log;
  DesktopColourScheme scheme(gtk_settings_get_default());
  // A round trip to the bus after the reader's own requests: the bus has answered them.
  EXPECT_TRUE(testing::waitFor([] {
    GError* error = nullptr;
    const glib::GVariantPtr reply(g_dbus_connection_call_sync(
        connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetId", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
    const glib::GErrorPtr owned(error);
    return reply != nullptr;
  }));
  EXPECT_FALSE(preferDark());
  EXPECT_EQ(log.text().find("colour scheme"), std::string::npos) << log.text();

  SettingsPortal portal(*bus_, kDark);
  expectPreferDark(true, "the portal that came later");
}

// What the window waits for before its first frame: the preference already applied, or none to
// wait for, or the bound for a portal that never answers (in virtual time).
TEST_F(DesktopPreference, FirstAnswerComesWithThePreferenceApplied) {
  SettingsPortal portal(*bus_, kDark);
  DesktopColourScheme scheme(gtk_settings_get_default());
  EXPECT_TRUE(testing::waitFor([&] { return scheme.firstAnswer().isComplete(); }, 10s));
  EXPECT_TRUE(preferDark()) << "dark when the answer came";
}

TEST_F(DesktopPreference, FirstAnswerWithoutAPortalComesAtOnceAndSaysNothing) {
  testing::LogCapture log;
  async::VirtualTime time;
  DesktopColourScheme scheme(gtk_settings_get_default());
  EXPECT_TRUE(testing::waitFor([&] { return scheme.firstAnswer().isComplete(); }, 10s));
  EXPECT_EQ(time.now().count(), 0);
  EXPECT_EQ(log.text().find("colour scheme"), std::string::npos) << log.text();
}

TEST_F(DesktopPreference, FirstAnswerOfAPortalThatHangsIsTheBoundSaid) {
  SettingsPortal portal(*bus_, kDark, SettingsPortal::Kind::Silent);
  testing::LogCapture log;
  async::VirtualTime time;
  DesktopColourScheme scheme(gtk_settings_get_default());
  const auto answer = scheme.firstAnswer();
  time.advance(kFirstAnswerBound - std::chrono::milliseconds(1));
  EXPECT_FALSE(answer.isComplete());
  time.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(answer.isComplete());
  EXPECT_NE(log.text().find("did not come within 200 ms"), std::string::npos) << log.text();
  EXPECT_FALSE(preferDark());
}

// How many lines of the log say `text`.
std::size_t countOf(const testing::LogCapture& log, const std::string& text) {
  std::size_t count = 0;
  for (auto at = log.text().find(text); at != std::string::npos; at = log.text().find(text, at + 1))
    ++count;
  return count;
}

// Waits until the reader has said `count` times that the desktop prefers `what`.
void expectSaid(const testing::LogCapture& log, const std::string& what, std::size_t count) {
  const std::string line = "The desktop prefers " + what + ":";
  EXPECT_TRUE(testing::waitFor([&] { return countOf(log, line) >= count; }, 10s)) << log.text();
  EXPECT_EQ(countOf(log, line), count) << log.text();
}

TEST_F(DesktopPreference, ADarkSettingOfTheUsersOwnStaysDark) {
  setPreferDark(true);
  testing::LogCapture log;
  SettingsPortal portal(*bus_, kLight);
  DesktopColourScheme scheme(gtk_settings_get_default());
  expectSaid(log, "light", 1);
  EXPECT_TRUE(preferDark());
  portal.setColourScheme(kDark);
  portal.setColourScheme(kLight);
  expectSaid(log, "light", 2);
  EXPECT_TRUE(preferDark());
}

TEST_F(DesktopPreference, AReaderThatHasGoneDoesNothingMore) {
  SettingsPortal portal(*bus_, kDark);
  {
    DesktopColourScheme gone(gtk_settings_get_default());
    expectPreferDark(true, "while the reader lives");
  }
  setPreferDark(false);
  testing::LogCapture log;
  DesktopColourScheme later(gtk_settings_get_default());
  expectSaid(log, "dark", 1);
  portal.setColourScheme(kLight);
  expectPreferDark(false, "the later reader's light");
  // One reader said it; the one gone heard nothing.
  expectSaid(log, "light", 1);
}

}  // namespace
}  // namespace quill::appearance
