// The page's notifications on the real engine: the permission question over the program's window,
// answered with real X clicks and remembered in the profile's file; the notifications as a
// recording notification server on a private session bus receives them, and its clicks back in
// the page.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "plugin/webkit/browser_ui/browser_ui.h"
#include "plugin/webkit/browser_ui/notification_permissions.h"
#include "plugin/webkit/offscreen_host.h"
#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/desktop_notifications.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace quill::plugin::testing {
namespace {

using quill::testing::NotificationServer;
using quill::testing::PrivateSessionBus;
using quill::testing::RecordedNotification;
using webkit::browser_ui::NotificationPermission;
using webkit::browser_ui::NotificationPermissions;
using webkit::browser_ui::notificationPermissionsOf;

constexpr const char* kAppId = "org.quill.Quill.NotificationsTest";

// The desktop the tests run on: a private session bus with a notification server, and the
// program's application registered on it, as the program registers its own at start.
struct Desktop {
  Desktop() : server(bus) {
    // GNotification goes through the portal only when asked to or in a sandbox; without
    // org.gtk.Notifications on the bus it then takes org.freedesktop.Notifications.
    g_unsetenv("GTK_USE_PORTAL");
    g_unsetenv("GIO_USE_PORTALS");
    application = g_application_new(kAppId, G_APPLICATION_DEFAULT_FLAGS);
    GError* error = nullptr;
    if (!g_application_register(application, nullptr, &error)) {
      const std::string why = error->message;
      g_error_free(error);
      g_object_unref(application);
      throw std::runtime_error("the application did not register: " + why);
    }
    // The bus stops before the process ends; the application's connection must not end it.
    g_dbus_connection_set_exit_on_close(g_application_get_dbus_connection(application), FALSE);
  }
  ~Desktop() { g_object_unref(application); }

  PrivateSessionBus bus;
  NotificationServer server;
  GApplication* application = nullptr;
};

// One desktop for the whole run: GDBus keeps the process's session bus connection once made.
class DesktopEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { desktop = std::make_unique<Desktop>(); }
  void TearDown() override { desktop.reset(); }
  static inline std::unique_ptr<Desktop> desktop;
};
::testing::Environment* const kDesktop =
    ::testing::AddGlobalTestEnvironment(new DesktopEnvironment);

class Notifications : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(DesktopEnvironment::desktop, nullptr) << "no desktop"; }
  NotificationServer& server() { return DesktopEnvironment::desktop->server; }
};

NotificationPermissions& remembered() {
  return *notificationPermissionsOf(webkit_web_view_get_context(world().view));
}

std::string origin(const PageServer& site) { return site.url(""); }

// What the profile's file says of `origin`: "Allowed", "Blocked" or "".
std::string storedAnswer(const std::string& origin) {
  GKeyFile* file = g_key_file_new();
  std::string answer;
  if (g_key_file_load_from_file(file, testHome().notificationPermissions.c_str(), G_KEY_FILE_NONE,
                                nullptr)) {
    for (const char* key : {"Allowed", "Blocked"}) {
      gchar** list = g_key_file_get_string_list(file, "Notifications", key, nullptr, nullptr);
      for (gchar** it = list; it != nullptr && *it != nullptr; ++it)
        if (origin == *it) answer = key;
      g_strfreev(list);
    }
  }
  g_key_file_free(file);
  return answer;
}

GtkWindow* waitForQuestion() {
  return waitForWindow([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
}

WebKitWebContext* newContext(const std::string& folder) {
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", folder.c_str(), "base-cache-directory", folder.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  return context;
}

std::string homeFolder(const std::string& name) {
  std::string pattern = testHome().root + "/" + name + "-XXXXXX";
  if (g_mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder for " + name);
  return pattern;
}

// A second browser on a context made again from the profile's file, as at the program's next
// start; its view shows its dialogs over the same program window.
struct NextStart {
  NextStart() {
    webkit::browser_ui::rememberNotificationPermissions(context,
                                                        testHome().notificationPermissions);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_object_unref(settings);
    gtk_widget_set_size_request(GTK_WIDGET(view), 400, 700);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    webkit::installBrowserUi(view, world().parent);
  }
  ~NextStart() {
    gtk_widget_destroy(window);
    g_object_unref(context);
  }
  // The engine's own data away from the first context's, in the test's home: the engine's network
  // process still writes there after the context has gone.
  WebKitWebContext* context = newContext(homeFolder("next-start"));
  GtkWidget* window = quill::plugin::webkit::offscreenHostNew();
  WebKitWebView* view = nullptr;
};

constexpr const char* kAsk = "Notification.requestPermission().then(p => window.answer = p); 0";
constexpr const char* kState =
    "navigator.permissions.query({name: 'notifications'}).then(s => window.state = s.state); 0";

enum class Answer { Allow, Block, Close };

struct PermissionCase {
  std::string name;
  Answer answer;
  std::string pageAnswer;  // what requestPermission() resolves to
  std::string stored;      // what the profile's file says of the origin
  std::string afterwards;  // Notification.permission at the next start
  std::string state;       // navigator.permissions at the next start
};

void PrintTo(const PermissionCase& c, std::ostream* out) { *out << c.name; }

class PermissionQuestion : public Notifications,
                           public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionQuestion, IsAskedOncePerOriginOverTheWindowAndRemembered) {
  const PermissionCase& c = GetParam();
  PageServer site;  // an origin of its own
  loadPage(world().view, site, "/asks", "<title>Asks</title><p>asks");
  evaluate(kAsk);

  GtkWindow* dialog = waitForQuestion();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(dialog), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  EXPECT_EQ(text, "Allow " + origin(site) + " to show notifications?");
  g_free(text);
  switch (c.answer) {
    case Answer::Allow:
      EXPECT_TRUE(xClick(buttonLabelled(dialog, "_Allow")));
      break;
    case Answer::Block:
      EXPECT_TRUE(xClick(buttonLabelled(dialog, "_Block")));
      break;
    case Answer::Close:
      gtk_window_close(dialog);
      break;
  }
  EXPECT_TRUE(waitForScript("String(window.answer)", c.pageAnswer));
  EXPECT_EQ(windowsLeft(), "");
  EXPECT_EQ(storedAnswer(origin(site)), c.stored);

  // Asked once: the page's next request has its answer at once (a question would hold it); one
  // that was not answered is asked again.
  evaluate("window.answer = null; " + std::string(kAsk));
  if (c.stored.empty()) {
    GtkWindow* again = waitForQuestion();
    ASSERT_NE(again, nullptr);
    gtk_window_close(again);
  }
  EXPECT_TRUE(waitForScript("String(window.answer)", c.pageAnswer));
  EXPECT_EQ(windowsLeft(), "");

  // The next start knows what was decided, and asks again what was not.
  NextStart next;
  loadPage(next.view, site, "/asks", "<title>Asks</title><p>asks");
  EXPECT_EQ(evaluate("Notification.permission", next.view), c.afterwards);
  evaluate(kState, next.view);
  EXPECT_TRUE(waitForScript("String(window.state)", c.state, next.view));
  evaluate(kAsk, next.view);
  if (c.stored.empty()) {
    GtkWindow* again = waitForQuestion();
    ASSERT_NE(again, nullptr);
    gtk_window_close(again);
  } else {
    EXPECT_TRUE(waitForScript("String(window.answer)", c.pageAnswer, next.view));
  }
  EXPECT_EQ(windowsLeft(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionQuestion,
    ::testing::Values(
        PermissionCase{"allow", Answer::Allow, "granted", "Allowed", "granted", "granted"},
        // The engine tells a page of a blocked origin "default" ("prompt") until it asks, and
        // then it is refused without a question.
        PermissionCase{"block", Answer::Block, "denied", "Blocked", "default", "prompt"},
        // The engine has no "not now": a request that was not answered is refused.
        PermissionCase{"closed", Answer::Close, "denied", "", "default", "prompt"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Notifications, TheApplicationIsOnThePrivateBus) { EXPECT_NE(server().ownerOf(kAppId), ""); }

struct TextCase {
  std::string pageTitle, title, body;
  std::string summary, shownBody;  // as the server records them
};

TEST_F(Notifications, ShowTheirTitleAndBodyAndThePagesTitle) {
  PageServer site;
  remembered().remember(origin(site), NotificationPermission::Allowed);
  loadPage(world().view, site, "/notifies", "<title>Inbox</title><p>notifies");
  // Answered from the profile, without a question.
  evaluate(kAsk);
  ASSERT_TRUE(waitForScript("String(window.answer)", "granted"));
  const TextCase cases[] = {
      {"Inbox – Service", "New message", "From Ann: lunch?", "New message",
       "From Ann: lunch?\nInbox – Service"},
      {"Inbox – Service", "New message", "", "New message", "Inbox – Service"},
      {"Reminder", "Reminder", "At noon", "Reminder", "At noon"},
      {"Inbox – Service", "", "Untitled", "Inbox – Service", "Untitled"},
      {"", "Zoë & <b>€</b>", "two\nlines", "Zoë & <b>€</b>", "two\nlines"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.summary);
    const size_t before = server().notifications().size();
    evaluate("document.title = " + std::string("decodeURIComponent('") +
             g_uri_escape_string(c.pageTitle.c_str(), nullptr, FALSE) + "'); 0");
    ASSERT_TRUE(waitUntil([&] {
      const char* title = webkit_web_view_get_title(world().view);
      return (title != nullptr ? title : "") == c.pageTitle;
    }));
    gchar* title = g_uri_escape_string(c.title.c_str(), nullptr, FALSE);
    gchar* body = g_uri_escape_string(c.body.c_str(), nullptr, FALSE);
    evaluate(std::string("new Notification(decodeURIComponent('") + title +
             "'), {body: decodeURIComponent('" + body + "')}); 0");
    g_free(title);
    g_free(body);
    ASSERT_TRUE(waitUntil([&] { return server().notifications().size() == before + 1; }));
    const RecordedNotification& shown = server().notifications().back();
    EXPECT_EQ(shown.summary, c.summary);
    EXPECT_EQ(shown.body, c.shownBody);
  }
}

// Shows a notification from a page of an allowed origin of its own; what the server recorded.
RecordedNotification showNotification(NotificationServer& server, PageServer& site) {
  remembered().remember(origin(site), NotificationPermission::Allowed);
  loadPage(world().view, site, "/notifies", "<title>Inbox</title><p>notifies");
  evaluate(kAsk);
  EXPECT_TRUE(waitForScript("String(window.answer)", "granted"));
  const size_t before = server.notifications().size();
  evaluate(R"(
    window.events = [];
    window.note = new Notification('New message', {body: 'From Ann'});
    for (const type of ['show', 'click', 'close', 'error'])
      window.note.addEventListener(type, () => window.events.push(type));
    0)");
  EXPECT_TRUE(waitUntil([&] { return server.notifications().size() == before + 1; }));
  EXPECT_TRUE(waitForScript("window.events.join()", "show"));
  return server.notifications().size() > before ? server.notifications().back()
                                                : RecordedNotification{};
}

TEST_F(Notifications, AClickBringsTheWindowToTheFrontAndReachesThePage) {
  PageServer site;
  const RecordedNotification shown = showNotification(server(), site);
  ASSERT_NE(shown.id, 0u);
  EXPECT_NE(std::find(shown.actions.begin(), shown.actions.end(), "default"), shown.actions.end());

  // Another window comes in front of the program's.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show_all(other);
  gtk_window_present(GTK_WINDOW(other));
  EXPECT_TRUE(waitUntil([&] {
    return gtk_window_is_active(GTK_WINDOW(other)) && !gtk_window_is_active(world().parent);
  }));

  server().invokeDefaultAction(shown.id);
  EXPECT_TRUE(waitForScript("window.events.join()", "show,click"));
  EXPECT_TRUE(waitUntil([&] { return gtk_window_is_active(world().parent); }));
  gtk_widget_destroy(other);
}

TEST_F(Notifications, ThePagesCloseWithdrawsIt) {
  PageServer site;
  const RecordedNotification shown = showNotification(server(), site);
  ASSERT_NE(shown.id, 0u);
  evaluate("window.note.close(); 0");
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& n : server().notifications())
      if (n.id == shown.id) return n.closed;
    return false;
  }));
  EXPECT_TRUE(waitForScript("window.events.join()", "show,close"));
}

// A slow server: the page closes its notification before the server has said which id it gave
// it. The close is kept until the id comes, then sent.
TEST_F(Notifications, ThePagesCloseBeforeTheServersReplyWithdrawsItOnceTheReplyComes) {
  PageServer site;
  server().holdNotifyReplies();
  const RecordedNotification shown = showNotification(server(), site);
  ASSERT_NE(shown.id, 0u);
  evaluate("window.note.close(); 0");
  EXPECT_TRUE(waitForScript("window.events.join()", "show,close"));
  EXPECT_FALSE(server().notifications().back().closed);

  server().releaseNotifyReplies();
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& n : server().notifications())
      if (n.id == shown.id) return n.closed;
    return false;
  }));
  // What is shown afterwards is withdrawn as usual.
  const RecordedNotification next = showNotification(server(), site);
  ASSERT_NE(next.id, 0u);
  evaluate("window.note.close(); 0");
  EXPECT_TRUE(waitUntil([&] {
    for (const auto& n : server().notifications())
      if (n.id == next.id) return n.closed;
    return false;
  }));
}

struct FileCase {
  std::string name;
  std::string content;  // the file as found at start; "-" for none
  std::string logged;   // what the log says of it, "" for nothing
  std::string allowed;  // an origin that the file allows: "" for none
  std::string blocked;  // and one that it blocks
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

void expectAnswers(const NotificationPermissions& permissions, const FileCase& c) {
  if (!c.allowed.empty()) {
    EXPECT_EQ(permissions.of(c.allowed), NotificationPermission::Allowed);
  }
  if (!c.blocked.empty()) {
    EXPECT_EQ(permissions.of(c.blocked), NotificationPermission::Blocked);
  }
  EXPECT_EQ(permissions.of("https://asked.example"), NotificationPermission::Ask);
}

class PermissionsFile : public ::testing::TestWithParam<FileCase> {};

// What the profile's file holds, read at start; the answers hold and are written back whatever
// it held.
TEST_P(PermissionsFile, IsReadAtStartAndADamagedOneIsReportedNotFatal) {
  const FileCase& c = GetParam();
  const quill::testing::TempFolder folder("quill-permissions-file");
  const std::string file = folder.path() + "/quill/notification-permissions";
  if (c.content != "-") {
    g_mkdir_with_parents((folder.path() + "/quill").c_str(), 0700);
    std::ofstream(file) << c.content;
  }
  quill::testing::LogCapture log;
  WebKitWebContext* context = newContext(folder.path());
  webkit::browser_ui::rememberNotificationPermissions(context, file);
  NotificationPermissions& permissions = *notificationPermissionsOf(context);
  if (c.logged.empty())
    EXPECT_EQ(log.text(), "");
  else
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
  expectAnswers(permissions, c);

  // A new answer writes the whole file again, readable, with the answers read at start.
  permissions.remember("https://new.example", NotificationPermission::Allowed);
  g_object_unref(context);
  log.clear();
  WebKitWebContext* again = newContext(folder.path());
  webkit::browser_ui::rememberNotificationPermissions(again, file);
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(notificationPermissionsOf(again)->of("https://new.example"),
            NotificationPermission::Allowed);
  expectAnswers(*notificationPermissionsOf(again), c);
  g_object_unref(again);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionsFile,
    ::testing::Values(
        FileCase{"none", "-", "", "", ""},
        FileCase{"answers",
                 "[Notifications]\nAllowed=https://a.example;http://127.0.0.1:8080;\n"
                 "Blocked=https://b.example;\n",
                 "", "http://127.0.0.1:8080", "https://b.example"},
        FileCase{"damaged", "Allowed=https://a.example\n\x01[[[", "cannot be read", "", ""},
        FileCase{
            "notAnOrigin",
            "[Notifications]\nAllowed=https://a.example/inbox;javascript:1;https://a.example;\n",
            "name \"https://a.example/inbox\", which is not an origin: ignored",
            "https://a.example", ""},
        // An origin both allowed and blocked stays blocked.
        FileCase{"both",
                 "[Notifications]\nAllowed=https://a.example;\nBlocked=https://a.example;\n", "",
                 "", "https://a.example"}),
    [](const auto& info) { return info.param.name; });

TEST(PermissionsFileWrite, AFileThatCannotBeWrittenIsReportedAndTheAnswerHolds) {
  const quill::testing::TempFolder folder("quill-permissions-file");
  // Its folder is a file.
  std::ofstream(folder.path() + "/quill") << "not a folder";
  const std::string file = folder.path() + "/quill/notification-permissions";
  WebKitWebContext* context = newContext(folder.path());
  webkit::browser_ui::rememberNotificationPermissions(context, file);
  quill::testing::LogCapture log;
  notificationPermissionsOf(context)->remember("https://a.example",
                                               NotificationPermission::Allowed);
  EXPECT_NE(log.text().find("The notification permissions cannot be kept in " + file),
            std::string::npos)
      << log.text();
  EXPECT_EQ(notificationPermissionsOf(context)->of("https://a.example"),
            NotificationPermission::Allowed);
  g_object_unref(context);
}

}  // namespace
}  // namespace quill::plugin::testing
