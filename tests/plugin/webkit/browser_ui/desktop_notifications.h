// A private D-Bus session bus for the test process, and on it a recording desktop notification
// server (org.freedesktop.Notifications), so that what GNotification sends can be read back and
// the server's signals sent to it.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

namespace quill::plugin::testing {

// A dbus-daemon of the test's own, with no services it could start and nothing it would refuse;
// the process's session bus from now on (DBUS_SESSION_BUS_ADDRESS). Stopped when this goes.
class PrivateSessionBus {
 public:
  PrivateSessionBus();  // throws if the daemon does not start in time
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus();

  const std::string& address() const { return address_; }

 private:
  std::string folder_;
  GSubprocess* daemon_ = nullptr;
  std::string address_;
};

struct RecordedNotification {
  guint32 id = 0;
  std::string appName, summary, body;
  std::vector<std::string> actions;  // key, label, key, label …
  bool closed = false;               // CloseNotification was called for it
};

// The desktop's notification server as freedesktop.org's interface has it, on a connection
// of its own to `bus`: it records every notification and every CloseNotification call.
class NotificationServer {
 public:
  explicit NotificationServer(const PrivateSessionBus& bus);  // throws without the name in time
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;
  ~NotificationServer();

  const std::vector<RecordedNotification>& notifications() const { return notifications_; }
  // What the server does when the user clicks the notification `id`.
  void invokeDefaultAction(guint32 id);
  // The unique name of the owner of `name` on the bus, or "" if nobody owns it.
  std::string ownerOf(const std::string& name);

 private:
  static void onMethodCall(GDBusConnection*, const char* sender, const char* path,
                           const char* interface, const char* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);

  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  guint ownership_ = 0;
  bool named_ = false;
  guint32 lastId_ = 0;
  std::vector<RecordedNotification> notifications_;
};

}  // namespace quill::plugin::testing
