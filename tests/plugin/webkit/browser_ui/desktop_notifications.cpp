/*
 * Gives tests a session bus of their own and a notification service on it that records what it is
 * sent. PrivateSessionBus starts a dbus-daemon, reads its address and puts that in the
 * environment; NotificationServer then connects to the address, so the bus must be built first and
 * outlive the server. Notify and CloseNotification calls arrive in onMethodCall and update
 * notifications_, while invokeDefaultAction plays the user's click. Incoming calls are handled on
 * the main loop, so a test has to keep it running to see them.
 */
#include "tests/plugin/webkit/browser_ui/desktop_notifications.h"

#include <glib/gstdio.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/support/wait.h"

namespace quill::plugin::testing {
namespace {

// Applies to each wait on its own: the daemon's address, the bus name, and both stages of stopping
// the daemon.
constexpr std::chrono::seconds kStartLimit(10);

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";

// GDBus checks the arguments of a call against these types before it reaches onMethodCall, so the
// format strings there must change along with this text.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// Listens in a folder of the test's own; no service folders, so no name is ever started for a
// call, and the private bus holds only what the test puts on it.
constexpr const char* kConfig = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@FOLDER@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Returns a copy, so the caller can clear the error before it throws.
std::string message(const GError* error) { return error != nullptr ? error->message : "?"; }

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  gchar* folder = g_dir_make_tmp("quill-session-bus-XXXXXX", nullptr);
  if (folder == nullptr) throw std::runtime_error("no folder for the session bus");
  folder_ = folder;
  g_free(folder);
  std::string config = kConfig;
  // The 8 is the length of "@FOLDER@"; the daemon then makes its socket inside the test's own
  // folder.
  config.replace(config.find("@FOLDER@"), 8, folder_);
  const std::string configFile = folder_ + "/session.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(configFile) << config;

  const std::string configOption = "--config-file=" + configFile;
  GError* error = nullptr;
  // With --nofork the daemon stays the direct child, so the signal and the wait in the destructor
  // reach the right process. --print-address=1 writes the address to standard output, which is the
  // pipe read below.
  daemon_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "dbus-daemon", "--nofork",
                             "--print-address=1", configOption.c_str(), nullptr);
  if (daemon_ == nullptr) {
    const std::string why = message(error);
    g_clear_error(&error);
    throw std::runtime_error("dbus-daemon did not start: " + why);
  }
  GDataInputStream* out = g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_));
  struct Line {
    bool done = false;
    std::string text;
  } line;
  // Reading asynchronously lets waitFor put a limit on it; a blocking read would hang the test on
  // a daemon that stays silent. The end of the output gives a null text, stored as "" and treated
  // like no answer.
  g_data_input_stream_read_line_async(
      out, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* stream, GAsyncResult* result, gpointer data) {
        auto* line = static_cast<Line*>(data);
        char* text = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(stream), result,
                                                          nullptr, nullptr);
        line->text = text != nullptr ? text : "";
        g_free(text);
        line->done = true;
      },
      &line);
  const bool answered = quill::testing::waitFor([&] { return line.done; }, kStartLimit);
  g_object_unref(out);
  if (!answered || line.text.empty())
    throw std::runtime_error("dbus-daemon did not say its address in time");
  address_ = line.text;
  // GLib looks the session bus up in this variable and then shares one connection, so the bus must
  // exist before anything in the process first asks for it. Child processes started later inherit
  // the address.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

PrivateSessionBus::~PrivateSessionBus() {
  bool ended = false;
  // The wait is set up before the signal goes out, and its callback needs the main loop that
  // waitFor runs. SIGTERM gets the first ten seconds; after that the daemon is killed and its end
  // awaited once more.
  g_subprocess_wait_async(
      daemon_, nullptr,
      [](GObject*, GAsyncResult*, gpointer ended) { *static_cast<bool*>(ended) = true; }, &ended);
  g_subprocess_send_signal(daemon_, SIGTERM);
  if (!quill::testing::waitFor([&] { return ended; }, kStartLimit)) {
    g_subprocess_force_exit(daemon_);
    quill::testing::waitFor([&] { return ended; }, kStartLimit);
  }
  g_object_unref(daemon_);
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  std::error_code ignored;  // nothing to report once the tests are over
  // Comes after the daemon's end, since its socket and configuration are in this folder.
  std::filesystem::remove_all(folder_, ignored);
}

NotificationServer::NotificationServer(const PrivateSessionBus& bus) {
  GError* error = nullptr;
  // This is a connection of the server's own, not GLib's shared one, so the destructor can close
  // it without cutting off other users of the bus. The message bus flag makes GLib say hello to
  // the daemon, which gives the connection its unique name.
  connection_ = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (connection_ == nullptr) {
    const std::string why = message(error);
    g_clear_error(&error);
    throw std::runtime_error("cannot connect to the private bus: " + why);
  }
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  static const GDBusInterfaceVTable vtable = {onMethodCall, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a client that sees the name finds
  // the methods already there. The registration keeps its own reference to the interface, which is
  // why the node can be released.
  registration_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0],
                                                    &vtable, this, nullptr, nullptr);
  g_dbus_node_info_unref(node);

  // With DO_NOT_QUEUE a name that is already taken is refused instead of waited for; named_ then
  // stays false and the constructor throws when the limit is over.
  ownership_ = g_bus_own_name_on_connection(
      connection_, kInterface, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const char*, gpointer self) {
        static_cast<NotificationServer*>(self)->named_ = true;
      },
      nullptr, this, nullptr);
  if (!quill::testing::waitFor([&] { return named_; }, kStartLimit))
    throw std::runtime_error("the notification server did not get its name in time");
}

NotificationServer::~NotificationServer() {
  // Undone in reverse: the name goes first, so clients see the service leave before its object and
  // connection do.
  g_bus_unown_name(ownership_);
  g_dbus_connection_unregister_object(connection_, registration_);
  g_dbus_connection_close_sync(connection_, nullptr, nullptr);
  g_object_unref(connection_);
}

// "default" is the action key that stands for a click on the notification itself. The signal goes
// to every listener, and the id is not checked against the recorded ones. The flush sends it
// before returning, but a receiver in this process still needs the main loop to handle it.
void NotificationServer::invokeDefaultAction(guint32 id) {
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kInterface, "ActionInvoked",
                                g_variant_new("(us)", id, "default"), nullptr);
  g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
}

// Returns the unique name of the owner, such as ":1.5", or "" when nobody owns the name or the
// call fails or takes over 5 seconds.
std::string NotificationServer::ownerOf(const std::string& name) {
  GVariant* reply = g_dbus_connection_call_sync(
      connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetNameOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply == nullptr) return "";
  const char* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  // owner points into the reply, so it is copied before the reply is released.
  std::string result = owner;
  g_variant_unref(reply);
  return result;
}

void NotificationServer::onMethodCall(GDBusConnection* connection, const char*, const char*,
                                      const char*, const char* method, GVariant* parameters,
                                      GDBusMethodInvocation* invocation, gpointer selfData) {
  // Each branch must answer the invocation exactly once, because the return functions take it over
  // and the caller waits for the answer.
  auto* self = static_cast<NotificationServer*>(selfData);
  const std::string name = method;
  if (name == "GetCapabilities") {
    // Senders may ask for these first and leave out actions when "actions" is not listed.
    const char* capabilities[] = {"actions", "body"};
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@as)", g_variant_new_strv(capabilities, 2)));
  } else if (name == "GetServerInformation") {
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "recorder", "quill tests", "1", "1.2"));
  } else if (name == "Notify") {
    const char *appName = nullptr, *icon = nullptr, *summary = nullptr, *body = nullptr;
    guint32 replaces = 0;
    gint32 timeout = 0;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    // The strings marked with & borrow from parameters, while the actions iterator and the hints
    // are new references, released below.
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &appName, &replaces, &icon, &summary, &body,
                  &actions, &hints, &timeout);
    // A replaces id of 0 takes the next number, any other is reused. With lastId_ at 4, a new
    // notification becomes 5, and a later one that replaces 5 keeps that id.
    RecordedNotification recorded{
        replaces != 0 ? replaces : ++self->lastId_, appName, summary, body, {}};
    const char* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) recorded.actions.emplace_back(action);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    // A replacement drops the earlier record and goes to the end, so an id appears once and the
    // last entry is the latest Notify.
    std::erase_if(self->notifications_, [&](const auto& n) { return n.id == recorded.id; });
    self->notifications_.push_back(recorded);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", recorded.id));
  } else if (name == "CloseNotification") {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    // The record is marked, not erased, so a test can still look at it afterwards. An unknown id
    // changes nothing but still gets the reply and the signal.
    for (auto& n : self->notifications_)
      if (n.id == id) n.closed = true;
    g_dbus_method_invocation_return_value(invocation, nullptr);
    // 3: closed by a call to CloseNotification.
    g_dbus_connection_emit_signal(connection, nullptr, kPath, kInterface, "NotificationClosed",
                                  g_variant_new("(uu)", id, 3u), nullptr);
  } else {
    // GDBus turns away methods the XML does not declare; this catches one declared there without a
    // branch here.
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "no method %s", method);
  }
}

}  // namespace quill::plugin::testing
