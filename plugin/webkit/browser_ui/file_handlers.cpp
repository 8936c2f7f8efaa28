// Hands saved files to the desktop: GIO's default handlers, and the file manager over D-Bus.
#include "plugin/webkit/browser_ui/file_handlers.h"

#include <memory>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// A file manager that is started for the call may take a while; one that does not answer at all
// must not leave the request pending for D-Bus's 25 s.
constexpr int kFileManagerTimeoutMs = 10000;

std::string uriOf(const std::string& path) {
  return glib::takeString(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

// GIO's default handler for `uri`'s type; false with `why` when there is none or it failed.
bool openWithDefault(GtkWindow* parent, const std::string& uri, guint32 time, std::string& why) {
  GError* error = nullptr;
  const bool opened = gtk_show_uri_on_window(parent, uri.c_str(), time, &error);
  glib::GErrorPtr owned(error);
  if (!opened) why = owned ? owned->message : "unknown error";
  return opened;
}

struct ShowRequest {
  ShowRequest(GtkWindow* parent, std::string path, FailureReport failed, guint32 time)
      : parent(parent), path(std::move(path)), failed(std::move(failed)), time(time) {}
  glib::WeakRef<GtkWindow> parent;
  std::string path;
  FailureReport failed;
  guint32 time;
};

// No file manager answered: the folder goes to the default handler for folders.
void showFolder(const ShowRequest& request, const std::string& noFileManager) {
  log::debug("No file manager showed " + text::escapeControlCharacters(request.path) + " (" +
             text::escapeControlCharacters(noFileManager) + "); opening its folder");
  const std::string folder = glib::takeString(g_path_get_dirname(request.path.c_str()));
  std::string why;
  if (openWithDefault(request.parent.get().get(), uriOf(folder), request.time, why)) return;
  log::message("Could not show " + text::escapeControlCharacters(request.path) +
               " in its folder: " + text::escapeControlCharacters(why));
  request.failed(why);
}

void onShowItemsReplied(GObject* bus, GAsyncResult* result, gpointer requestData) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(requestData));
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
  glib::GErrorPtr owned(error);
  if (reply != nullptr) {
    g_variant_unref(reply);
    log::debug("The file manager shows " + text::escapeControlCharacters(request->path));
    return;
  }
  showFolder(*request, owned->message);
}

void onBus(GObject*, GAsyncResult* result, gpointer requestData) {
  std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(requestData));
  GError* error = nullptr;
  glib::GObjectPtr<GDBusConnection> bus(g_bus_get_finish(result, &error));
  glib::GErrorPtr owned(error);
  if (!bus) {
    showFolder(*request, owned->message);
    return;
  }
  const std::string uri = uriOf(request->path);
  const char* uris[] = {uri.c_str(), nullptr};
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kFileManagerTimeoutMs, nullptr, onShowItemsReplied, request.release());
}

}  // namespace

void openFile(GtkWindow* parent, const std::string& path, const FailureReport& failed) {
  std::string why;
  if (openWithDefault(parent, uriOf(path), gtk_get_current_event_time(), why)) return;
  log::message("Could not open " + text::escapeControlCharacters(path) + ": " +
               text::escapeControlCharacters(why));
  failed(why);
}

void showInFolder(GtkWindow* parent, const std::string& path, FailureReport failed) {
  auto request =
      std::make_unique<ShowRequest>(parent, path, std::move(failed), gtk_get_current_event_time());
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, onBus, request.release());
}

}  // namespace quill::plugin::webkit::browser_ui
