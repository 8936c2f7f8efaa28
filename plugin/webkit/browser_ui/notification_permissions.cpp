#include "plugin/webkit/browser_ui/notification_permissions.h"

#include <glib/gstdio.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kKey = "quill-notification-permissions";
constexpr const char* kGroup = "Notifications";
constexpr const char* kAllowed = "Allowed";
constexpr const char* kBlocked = "Blocked";

struct OriginUnref {
  void operator()(WebKitSecurityOrigin* origin) const { webkit_security_origin_unref(origin); }
};
using OriginPtr = std::unique_ptr<WebKitSecurityOrigin, OriginUnref>;

struct KeyFileFree {
  void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileFree>;

std::string describe(const GError* error) { return error ? error->message : "unknown error"; }

std::vector<std::string> stringList(GKeyFile* file, const char* key) {
  std::vector<std::string> values;
  gchar** list = g_key_file_get_string_list(file, kGroup, key, nullptr, nullptr);
  for (gchar** it = list; it != nullptr && *it != nullptr; ++it) values.emplace_back(*it);
  g_strfreev(list);
  return values;
}

void setStringList(GKeyFile* file, const char* key, const std::vector<std::string>& values) {
  std::vector<const gchar*> list;
  for (const auto& value : values) list.push_back(value.c_str());
  g_key_file_set_string_list(file, kGroup, key, list.data(), list.size());
}

}  // namespace

std::string originOf(const char* uri) {
  if (uri == nullptr) return "";
  OriginPtr origin(webkit_security_origin_new_for_uri(uri));
  if (origin == nullptr) return "";
  const char* host = webkit_security_origin_get_host(origin.get());
  if (host == nullptr || *host == '\0') return "";
  return glib::takeString(webkit_security_origin_to_string(origin.get()));
}

NotificationPermissions::NotificationPermissions(WebKitWebContext* context, std::string file)
    : context_(context), file_(std::move(file)) {
  load();
  g_signal_connect(context_, "initialize-notification-permissions", G_CALLBACK(onInitialize), this);
  pass();
}

NotificationPermission NotificationPermissions::of(const std::string& origin) const {
  auto found = allowed_.find(origin);
  if (found == allowed_.end()) return NotificationPermission::Ask;
  return found->second ? NotificationPermission::Allowed : NotificationPermission::Blocked;
}

void NotificationPermissions::remember(const std::string& origin,
                                       NotificationPermission permission) {
  if (permission == NotificationPermission::Ask)
    allowed_.erase(origin);
  else
    allowed_[origin] = permission == NotificationPermission::Allowed;
  save();
  pass();
}

void NotificationPermissions::load() {
  KeyFilePtr file(g_key_file_new());
  GError* error = nullptr;
  if (!g_key_file_load_from_file(file.get(), file_.c_str(), G_KEY_FILE_NONE, &error)) {
    glib::GErrorPtr owned(error);
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT))
      log::message(text::escapeControlCharacters("The notification permissions in " + file_ +
                                                 " cannot be read (" + describe(error) +
                                                 "): every site is asked again"));
    return;
  }
  // A blocked origin stays blocked even if the file also says it is allowed.
  for (const auto& [key, allowed] : {std::pair{kAllowed, true}, std::pair{kBlocked, false}}) {
    for (const auto& entry : stringList(file.get(), key)) {
      if (originOf(entry.c_str()) != entry) {
        log::message(text::escapeControlCharacters("The notification permissions in " + file_ +
                                                   " name \"" + entry +
                                                   "\", which is not an origin: ignored"));
        continue;
      }
      allowed_[entry] = allowed;
    }
  }
}

void NotificationPermissions::save() const {
  KeyFilePtr file(g_key_file_new());
  std::vector<std::string> allowed, blocked;
  for (const auto& [origin, isAllowed] : allowed_)
    (isAllowed ? allowed : blocked).push_back(origin);
  setStringList(file.get(), kAllowed, allowed);
  setStringList(file.get(), kBlocked, blocked);
  gsize length = 0;
  glib::GCharPtr data(g_key_file_to_data(file.get(), &length, nullptr));
  glib::GCharPtr folder(g_path_get_dirname(file_.c_str()));
  g_mkdir_with_parents(folder.get(), 0700);
  GError* error = nullptr;
  if (!g_file_set_contents_full(file_.c_str(), data.get(), static_cast<gssize>(length),
                                G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error)) {
    glib::GErrorPtr owned(error);
    log::message("The notification permissions cannot be kept in " + file_ + " (" +
                 describe(error) + "): they hold until the program ends");
  }
}

void NotificationPermissions::pass() const {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  for (const auto& [origin, isAllowed] : allowed_) {
    GList*& list = isAllowed ? allowed : blocked;
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(context_, allowed, blocked);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
  g_list_free_full(blocked, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

void NotificationPermissions::onInitialize(WebKitWebContext*, gpointer self) {
  static_cast<NotificationPermissions*>(self)->pass();
}

void rememberNotificationPermissions(WebKitWebContext* context, const std::string& file) {
  glib::keepWith(context, std::make_unique<NotificationPermissions>(context, file), kKey);
}

NotificationPermissions* notificationPermissionsOf(WebKitWebContext* context) {
  return glib::keptWith<NotificationPermissions>(context, kKey);
}

}  // namespace quill::plugin::webkit::browser_ui
