// A private D-Bus session bus for the test process, and on it the recording desktop notification
// server of the end-to-end runs (notification_server.py, org.freedesktop.Notifications), so that
// what the program sends can be read back and the server's signals sent to it.
#pragma once

#include <gio/gio.h>

#include <string>
#include <vector>

#include "platform/glib/handles.h"

namespace quill::testing {

// A dbus-daemon of the test's own, with no services it could start and nothing it would refuse;
// the process's session bus from now on (DBUS_SESSION_BUS_ADDRESS). Stopped when this goes.
class PrivateSessionBus {
 public:
  PrivateSessionBus();  // throws if the daemon does not start in time
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
  ~PrivateSessionBus();

  const std::string& address() const { return address_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  glib::GObjectPtr<GSubprocess> daemon_;
  std::string address_;
};

// A process of the test's own, its standard output a pipe; throws, saying `what`, if it does not
// start.
glib::GObjectPtr<GSubprocess> startProcess(const char* what, const std::vector<const char*>& argv);
// The first line `process` writes on its standard output, or "" if none comes in time.
std::string firstLine(GSubprocess* process);
// Ends `process`, by force if it does not end in time.
void stopProcess(GSubprocess* process);

struct RecordedNotification {
  guint32 id = 0;
  std::string appName, summary, body;
  std::vector<std::string> actions;  // key, label, key, label …
  bool closed = false;               // CloseNotification was called for it
};

// The desktop's notification server, a process of its own on `bus`: it records every
// notification and every CloseNotification call, in the order they arrived.
class NotificationServer {
 public:
  explicit NotificationServer(const PrivateSessionBus& bus);  // throws without the name in time
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;
  ~NotificationServer();

  // What the server has recorded so far.
  const std::vector<RecordedNotification>& notifications();
  // What the server does when the user clicks the notification `id`.
  void invokeDefaultAction(guint32 id);
  // From now on the server answers Notify only at releaseNotifyReplies(), as a slow one would.
  void holdNotifyReplies();
  void releaseNotifyReplies();
  // The unique name of the owner of `name` on the bus, or "" if nobody owns it.
  std::string ownerOf(const std::string& name);

 private:
  void call(const char* method, GVariant* parameters);

  std::string record_;
  glib::GObjectPtr<GSubprocess> process_;
  glib::GObjectPtr<GDBusConnection> connection_;
  std::vector<RecordedNotification> notifications_;
};

}  // namespace quill::testing
