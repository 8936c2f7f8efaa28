// The page's notifications as desktop notifications, sent to the desktop's notification server on
// the program's application's bus connection: a click on one brings the program's window to the
// front and reaches the page as the notification's click; the page's close() withdraws it.
#include <map>
#include <memory>
#include <string>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/browser_ui/notifications_desktop.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kKey = "quill-page-notifications";

struct Shown {
  glib::GObjectPtr<WebKitNotification> notification;
  glib::GObjectPtr<GtkWindow> window;  // brought to the front on a click
  glib::SignalConnection closed;       // last: it goes before the notification
};

// Kept with the application: the notifications it shows, under the desktop client's ids (the
// engine's are only unique within one web context).
struct PageNotifications {
  explicit PageNotifications(GApplication* application)
      : desktop(g_application_get_dbus_connection(application),
                orEmpty(g_application_get_application_id(application)),
                [this](guint64 id) { clicked(id); }) {}

  static std::string orEmpty(const char* text) { return text != nullptr ? text : ""; }

  void clicked(guint64 id) {
    const auto found = shown.find(id);
    // The page closed it while the desktop still showed it.
    if (found == shown.end()) return;
    gtk_window_present(found->second.window.get());
    webkit_notification_clicked(found->second.notification.get());
  }

  std::map<guint64, Shown> shown;
  DesktopNotifications desktop;  // last: its calls and signals find `shown` there
};

void onClosed(WebKitNotification* notification, gpointer notificationsData) {
  auto* all = static_cast<PageNotifications*>(notificationsData);
  for (auto it = all->shown.begin(); it != all->shown.end(); ++it) {
    if (it->second.notification.get() != notification) continue;
    all->desktop.withdraw(it->first);
    all->shown.erase(it);  // the engine holds the notification until the signal is over
    return;
  }
}

PageNotifications& notificationsOf(GApplication* application) {
  if (auto* kept = glib::keptWith<PageNotifications>(application, kKey)) return *kept;
  return *glib::keepWith(application, std::make_unique<PageNotifications>(application), kKey);
}

// The desktop shows the notification's own title and body; the page's title, on a line of its
// own under the body, says which page it came from. A notification without a title takes the
// page's.
struct DesktopText {
  std::string title, body;
};

DesktopText desktopText(WebKitNotification* notification, WebKitWebView* view) {
  const auto orEmpty = PageNotifications::orEmpty;
  const std::string title = orEmpty(webkit_notification_get_title(notification));
  const std::string body = orEmpty(webkit_notification_get_body(notification));
  const std::string page = orEmpty(webkit_web_view_get_title(view));
  if (title.empty()) return {page.empty() ? orEmpty(g_get_application_name()) : page, body};
  if (page.empty() || page == title) return {title, body};
  return {title, body.empty() ? page : body + "\n" + page};
}

gboolean onShowNotification(WebKitWebView* view, WebKitNotification* notification,
                            gpointer parentData) {
  GApplication* application = notificationApplication();
  if (application == nullptr) {
    log::message("Notification not shown: the program has no application to show it through");
    return TRUE;  // the engine's own way would bypass the program
  }
  PageNotifications& all = notificationsOf(application);
  const DesktopText text = desktopText(notification, view);
  const guint64 id = all.desktop.show(text.title, text.body);
  log::debug(text::escapeControlCharacters("Notification shown: " + text.title));

  Shown& shown = all.shown[id];
  shown.notification = glib::retain(notification);
  shown.window = glib::retain(static_cast<GtkWindow*>(parentData));
  shown.closed = {notification, "closed", G_CALLBACK(onClosed), &all};
  return TRUE;
}

}  // namespace

GApplication* notificationApplication() {
  GApplication* application = g_application_get_default();
  // Registered without a session bus (the program then starts anyway), it has no way to the
  // desktop's notifications either.
  if (application == nullptr || !g_application_get_is_registered(application) ||
      g_application_get_is_remote(application) ||
      g_application_get_dbus_connection(application) == nullptr)
    return nullptr;
  return application;
}

Notifications::Notifications(WebKitWebView* view, GtkWindow* parent)
    : show_(view, "show-notification", G_CALLBACK(onShowNotification), parent) {}

}  // namespace quill::plugin::webkit::browser_ui
