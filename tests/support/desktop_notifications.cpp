/*
 * Runs a private dbus-daemon and a recording notification server as child processes, and talks to
 * both. The bus comes first: its constructor reads the address from the daemon's output and puts
 * it in the environment, which processes started later inherit. The server then writes its record
 * into the bus's folder, and notifications() rebuilds the list from that file, while clicks and
 * held replies go to it as D-Bus calls. A NotificationServer must therefore end before the bus
 * whose folder and daemon it uses.
 */
#include "tests/support/desktop_notifications.h"

#include <glib/gstdio.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "tests/support/wait.h"

namespace quill::testing {
namespace {

// Bounds each single wait, for stopping as well as starting; stopProcess() may wait twice, so up
// to 20 seconds.
constexpr std::chrono::seconds kStartLimit(10);

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// The interface of the test's own controls (Click, Hold, Release), on the same object as the
// notifications.
constexpr const char* kRecorder = "org.quill.TestRecorder";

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

std::string message(const GError* error) { return error != nullptr ? error->message : "?"; }

}  // namespace

glib::GObjectPtr<GSubprocess> startProcess(const char* what, const std::vector<const char*>& argv) {
  std::vector<const char*> terminated = argv;
  // GLib finds the end of the arguments by a null pointer, so callers pass the list without one.
  terminated.push_back(nullptr);
  GError* error = nullptr;
  glib::GObjectPtr<GSubprocess> process(
      g_subprocess_newv(terminated.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error));
  // Takes the error over before the throw, so it is freed as the stack unwinds, after its text was
  // copied into the exception.
  const glib::GErrorPtr owned(error);
  if (!process) throw std::runtime_error(std::string(what) + " did not start: " + message(error));
  return process;
}

std::string firstLine(GSubprocess* process) {
  // This stream reads ahead, and what it buffered past the first line is lost with it, so call
  // this once per process.
  const glib::GObjectPtr<GDataInputStream> out(
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(process)));
  // The process may say more later; its pipe stays open.
  g_filter_input_stream_set_close_base_stream(G_FILTER_INPUT_STREAM(out.get()), FALSE);
  const glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  struct Line {
    bool done = false;
    std::string text;
  } line;
  g_data_input_stream_read_line_async(
      out.get(), G_PRIORITY_DEFAULT, cancellable.get(),
      [](GObject* stream, GAsyncResult* result, gpointer data) {
        auto* line = static_cast<Line*>(data);
        line->text = glib::takeString(g_data_input_stream_read_line_finish(
            G_DATA_INPUT_STREAM(stream), result, nullptr, nullptr));
        line->done = true;
      },
      &line);
  if (!waitFor([&] { return line.done; }, kStartLimit)) {
    // The read writes to `line` when it is over, cancelled or not.
    g_cancellable_cancel(cancellable.get());
    waitFor([&] { return line.done; }, kStartLimit);
  }
  return line.text;
}

// Runs `context` until `done` holds or `limit` has passed; returns whether it holds.
bool runUntil(GMainContext* context, const bool& done, std::chrono::milliseconds limit) {
  bool late = false;
  // Wakes the blocking iteration below; on a context with no other event it would never return to
  // look at the limit.
  GSource* bound = g_timeout_source_new(static_cast<guint>(limit.count()));
  g_source_set_callback(
      bound,
      [](gpointer late) {
        *static_cast<bool*>(late) = true;
        return G_SOURCE_REMOVE;
      },
      &late, nullptr);
  g_source_attach(bound, context);
  while (!done && !late) g_main_context_iteration(context, TRUE);
  // The source may have fired and removed itself already. Our own reference keeps it valid, so
  // destroying it again does nothing.
  g_source_destroy(bound);
  g_source_unref(bound);
  return done;
}

// Waits on a context of its own, not the program's loop: a bus or server kept for the whole run is
// stopped as the process exits, when the program's loop may already be torn down.
void stopProcess(GSubprocess* process) {
  GMainContext* own = g_main_context_new();
  // Must come before the asynchronous wait, which delivers its callback to the context that is the
  // thread's default when it starts.
  g_main_context_push_thread_default(own);
  bool ended = false;
  g_subprocess_wait_async(
      process, nullptr,
      [](GObject*, GAsyncResult*, gpointer ended) { *static_cast<bool*>(ended) = true; }, &ended);
  g_subprocess_send_signal(process, SIGTERM);
  // SIGTERM lets the process finish by itself; after the limit it is killed. The second wait lets
  // the callback write to `ended` while this frame still exists.
  if (!runUntil(own, ended, kStartLimit)) {
    g_subprocess_force_exit(process);
    runUntil(own, ended, kStartLimit);
  }
  g_main_context_pop_thread_default(own);
  g_main_context_unref(own);
}

PrivateSessionBus::PrivateSessionBus() {
  const glib::GCharPtr folder(g_dir_make_tmp("quill-session-bus-XXXXXX", nullptr));
  if (!folder) throw std::runtime_error("no folder for the session bus");
  folder_ = folder.get();
  std::string config = kConfig;
  // 8 is the length of "@FOLDER@".
  config.replace(config.find("@FOLDER@"), 8, folder_);
  const std::string configFile = folder_ + "/session.conf";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // daemon reads it.
  std::ofstream(configFile) << config;

  const std::string configOption = "--config-file=" + configFile;
  // Without forking, the daemon stays the child that stopProcess() can signal. It prints its
  // address on descriptor 1, the pipe firstLine() reads.
  daemon_ = startProcess("dbus-daemon",
                         {"dbus-daemon", "--nofork", "--print-address=1", configOption.c_str()});
  address_ = firstLine(daemon_.get());
  if (address_.empty()) throw std::runtime_error("dbus-daemon did not say its address in time");
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

PrivateSessionBus::~PrivateSessionBus() {
  // The daemon goes first, as its socket lies in the folder removed below.
  stopProcess(daemon_.get());
  g_unsetenv("DBUS_SESSION_BUS_ADDRESS");
  std::error_code ignored;  // nothing to report once the tests are over
  std::filesystem::remove_all(folder_, ignored);
}

NotificationServer::NotificationServer(const PrivateSessionBus& bus)
    : record_(bus.folder() + "/notifications") {
  GError* error = nullptr;
  // A connection of the test's own, not the shared one of the process, so closing it leaves the
  // program's D-Bus use alone.
  connection_.reset(g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  const glib::GErrorPtr owned(error);
  if (!connection_)
    throw std::runtime_error("cannot connect to the private bus: " + message(error));
  // Debian's interpreter: its GObject bindings (python3-gi) are the ones installed.
  process_ = startProcess("the notification server",
                          {"/usr/bin/python3", QUILL_NOTIFICATION_SERVER, record_.c_str()});
  // Calls may follow as soon as the constructor returns, so it waits for the server's word that it
  // is ready.
  if (firstLine(process_.get()) != "ready")
    throw std::runtime_error("the notification server did not get its name in time");
}

NotificationServer::~NotificationServer() {
  stopProcess(process_.get());
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

// Replays the whole record on each call. The reference returned is to the member, so the next call
// changes what it shows.
const std::vector<RecordedNotification>& NotificationServer::notifications() {
  std::ifstream file(record_);
  std::stringstream read;
  read << file.rdbuf();
  std::string text = read.str();
  // Drops a last line still being written, which would not parse: "ab\ncd" keeps "ab\n", and text
  // with no newline becomes empty.
  text.erase(text.find_last_of('\n') == std::string::npos ? 0 : text.find_last_of('\n') + 1);
  notifications_.clear();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const auto call = nlohmann::json::parse(line);
    const guint32 id = call.at("id").get<guint32>();
    if (call.at("call") == "Notify") {
      // A Notify with a known id replaces that notification: the new one goes to the end of the
      // list and is open again, even if the old one was closed.
      std::erase_if(notifications_, [&](const auto& n) { return n.id == id; });
      notifications_.push_back({id, call.at("app").get<std::string>(),
                                call.at("summary").get<std::string>(),
                                call.at("body").get<std::string>(),
                                call.at("actions").get<std::vector<std::string>>(), false});
    } else {
      // An id that is not in the list changes nothing.
      for (auto& n : notifications_)
        if (n.id == id) n.closed = true;
    }
  }
  return notifications_;
}

void NotificationServer::call(const char* method, GVariant* parameters) {
  GError* error = nullptr;
  // Blocks the calling thread for at most 5000 ms. A floating `parameters` is consumed by the
  // call; null means no arguments.
  const glib::GVariantPtr reply(
      g_dbus_connection_call_sync(connection_.get(), kName, kPath, kRecorder, method, parameters,
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
  const glib::GErrorPtr owned(error);
  if (!reply)
    throw std::runtime_error(std::string("the notification server did not answer ") + method +
                             ": " + message(error));
}

void NotificationServer::invokeDefaultAction(guint32 id) {
  call("Click", g_variant_new("(u)", id));
}

void NotificationServer::holdNotifyReplies() { call("Hold", nullptr); }

void NotificationServer::releaseNotifyReplies() { call("Release", nullptr); }

std::string NotificationServer::ownerOf(const std::string& name) {
  const glib::GVariantPtr reply(g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetNameOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
  // The bus answers with an error when nobody owns the name, so no reply becomes "".
  if (!reply) return "";
  const char* owner = nullptr;
  // "&s" borrows the text from `reply`; the returned string copies it before the reply is
  // released.
  g_variant_get(reply.get(), "(&s)", &owner);
  return owner;
}

}  // namespace quill::testing
