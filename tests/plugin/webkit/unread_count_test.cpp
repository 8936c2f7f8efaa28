/*
 * Checks how an unread count is read from a page's title, and how it is then told to docks over
 * D-Bus. The second part uses a private session bus with two connections: LauncherEntry sends on
 * one, and Dock collects what arrives on the other. The signals therefore really cross the bus,
 * and the test has to wait for them before it compares.
 */
#include "plugin/webkit/unread_count.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/glib/handles.h"
#include "plugin/webkit/launcher_entry.h"
#include "tests/support/desktop_notifications.h"
#include "tests/support/wait.h"

namespace {

using quill::glib::GObjectPtr;
using quill::plugin::webkit::kLauncherAppUri;
using quill::plugin::webkit::kMaxUnreadCount;
using quill::plugin::webkit::LauncherEntry;
using quill::plugin::webkit::unreadCountOf;
using quill::testing::PrivateSessionBus;
using quill::testing::waitFor;

struct TitleCase {
  const char* title;
  std::optional<int> count;
};

TEST(UnreadCount, IsTheNumberInParenthesesThatStartsTheTitle) {
  // The closing parenthesis must be followed by a space or the end of the title, and only a plus
  // may stand between the digits and it. Only ASCII digits count. 9999 is still given as it is;
  // from 10000 on the result is kMaxUnreadCount, also for a number far too long for an int.
  const std::vector<TitleCase> cases = {
      {"(3) Boîte de réception", 3},
      {"(12)", 12},
      {"(007) Inbox", 7},
      {"(99+) Inbox", 99},
      {"(0) Inbox", std::nullopt},  // nothing unread: no count shown
      {"Inbox (3)", std::nullopt},
      {" (3) Inbox", std::nullopt},
      {"(-1) Inbox", std::nullopt},
      {"(+3) Inbox", std::nullopt},
      {"() Inbox", std::nullopt},
      {"(3", std::nullopt},
      {"(3)Inbox", std::nullopt},
      {"(3 ) Inbox", std::nullopt},
      {"(1,234) Inbox", std::nullopt},
      {"(3.5) Inbox", std::nullopt},
      {"(٣) Inbox", std::nullopt},
      {"", std::nullopt},
      {"(", std::nullopt},
      {"(9999) Inbox", 9999},
      {"(10000) Inbox", kMaxUnreadCount},
      {"(123456789012345678901234567890) Inbox", kMaxUnreadCount},
  };
  for (const auto& c : cases) EXPECT_EQ(unreadCountOf(c.title), c.count) << c.title;
}

// The lookups in onUpdate leave their target alone when a key is missing, so a count of -1 means
// the signal carried none, unlike a sent 0.
struct Update {
  std::string appUri;
  gint64 count = -1;
  bool visible = false;
};

// What a dock hears: every Update signal of the interface on the bus, from anyone.
class Dock {
 public:
  // The null sender and object path match any. The subscription holds a bare pointer to this
  // object, so it must stay at one address until the destructor unsubscribes.
  explicit Dock(GDBusConnection* bus) : bus_(bus) {
    subscription_ = g_dbus_connection_signal_subscribe(
        bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, onUpdate, this, nullptr);
  }
  ~Dock() { g_dbus_connection_signal_unsubscribe(bus_, subscription_); }
  std::vector<Update> updates;

 private:
  static void onUpdate(GDBusConnection*, const char*, const char*, const char*, const char*,
                       GVariant* parameters, gpointer self) {
    const char* uri = nullptr;
    GVariant* properties = nullptr;
    // "&s" lends the string from parameters, and Update copies it; "@a{sv}" gives a reference of
    // our own, released below.
    g_variant_get(parameters, "(&s@a{sv})", &uri, &properties);
    Update update{uri};
    g_variant_lookup(properties, "count", "x", &update.count);
    // "b" writes a gboolean, which is an int, so the bool field cannot be its target.
    gboolean visible = FALSE;
    g_variant_lookup(properties, "count-visible", "b", &visible);
    update.visible = visible;
    g_variant_unref(properties);
    static_cast<Dock*>(self)->updates.push_back(update);
  }
  // Borrowed: the connection must outlive the Dock. The test declares it first, so it is destroyed
  // last.
  GDBusConnection* bus_;
  guint subscription_ = 0;
};

// Opens a connection of its own at each call, so that sender and listener are separate peers on
// the bus. An error fails the test and gives back null, which the caller checks.
GObjectPtr<GDBusConnection> connect(const PrivateSessionBus& bus) {
  GError* error = nullptr;
  GObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  quill::glib::GErrorPtr owned(error);
  EXPECT_NE(connection, nullptr) << (error ? error->message : "");
  // Otherwise the bus closing could end the whole test process.
  if (connection) g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  return connection;
}

TEST(LauncherEntry, TellsDocksTheCountAndItsClearingOnceEach) {
  PrivateSessionBus bus;
  auto program = connect(bus);
  auto listener = connect(bus);
  ASSERT_TRUE(program && listener);
  // The dock subscribes before the entry first sends, as the bus does not repeat earlier signals
  // to a new listener.
  Dock dock(listener.get());
  LauncherEntry entry(program.get(), kLauncherAppUri);
  entry.show(std::nullopt);  // the first title: any count an earlier run left goes
  entry.show(3);
  entry.show(3);  // the same count again: nothing sent
  entry.show(12);
  entry.show(std::nullopt);
  entry.show(std::nullopt);
  entry.show(5);  // the bus keeps the order: once this one is heard, every earlier one was
  ASSERT_TRUE(waitFor([&] { return !dock.updates.empty() && dock.updates.back().count == 5; }));
  // Seven calls give five signals: the second 3 and the second clearing send nothing. A clearing
  // is sent as count 0, not visible.
  const std::vector<std::pair<gint64, bool>> expected = {
      {0, false}, {3, true}, {12, true}, {0, false}, {5, true}};
  ASSERT_EQ(dock.updates.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(dock.updates[i].appUri, "application://org.quill.Quill.desktop");
    EXPECT_EQ(dock.updates[i].count, expected[i].first) << i;
    EXPECT_EQ(dock.updates[i].visible, expected[i].second) << i;
  }
}

}  // namespace
