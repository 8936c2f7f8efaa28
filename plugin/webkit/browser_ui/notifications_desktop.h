// The desktop's notification server (org.freedesktop.Notifications), spoken to on the program's
// session bus connection, as GLib's own notifications would reach it there.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <string>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit::browser_ui {

// Each notification has an id of ours at once, and the server's when its reply to Notify comes;
// a notification withdrawn before that is closed on the server as soon as the reply comes.
class DesktopNotifications {
 public:
  using Clicked = std::function<void(guint64 id)>;

  // `clicked` hears the user's click on a notification still shown.
  DesktopNotifications(GDBusConnection* bus, std::string applicationId, Clicked clicked);
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;
  ~DesktopNotifications();

  guint64 show(const std::string& title, const std::string& body);
  void withdraw(guint64 id);

 private:
  struct Sent {
    guint32 serverId = 0;    // 0 until the server's reply
    bool withdrawn = false;  // before the server's reply
  };

  static void onNotified(GObject* bus, GAsyncResult* result, gpointer call);
  static void onSignal(GDBusConnection*, const char* sender, const char* path,
                       const char* interface, const char* signal, GVariant* parameters,
                       gpointer self);
  void notified(guint64 id, guint32 serverId);
  void close(guint32 serverId);
  std::map<guint64, Sent>::iterator findServerId(guint32 serverId);

  glib::GObjectPtr<GDBusConnection> bus_;
  const std::string applicationId_;
  const Clicked clicked_;
  // Cancelled as this goes: a reply that comes later finds nothing of it.
  glib::GObjectPtr<GCancellable> going_;
  guint subscription_ = 0;
  guint64 lastId_ = 0;
  std::map<guint64, Sent> sent_;
};

}  // namespace quill::plugin::webkit::browser_ui
