/*
 * Keeps the notification answers of a web context and hands them to WebKit as a list of allowed
 * and a list of blocked origins. They are handed over when the object is built, after each new
 * answer, and whenever the context signals that it wants them. The context owns this object, so
 * the pointer back to it takes no reference.
 */
#include "plugin/webkit/browser_ui/notification_permissions.h"

#include <memory>
#include <utility>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kKey = "quill-notification-permissions";
constexpr const char* kGroup = "Notifications";

}  // namespace

NotificationPermissions::NotificationPermissions(WebKitWebContext* context, std::string file)
    : context_(context), answers_(std::move(file), "notification permissions", {kGroup}) {
  g_signal_connect(context_, "initialize-notification-permissions", G_CALLBACK(onInitialize), this);
  pass();
}

NotificationPermission NotificationPermissions::of(const std::string& origin) const {
  return answers_.of(kGroup, origin);
}

void NotificationPermissions::remember(const std::string& origin,
                                       NotificationPermission permission) {
  answers_.remember(kGroup, origin, permission);
  // Without this the context would go on with the lists from before this answer.
  pass();
}

void NotificationPermissions::pass() const {
  GList* allowed = nullptr;
  GList* blocked = nullptr;
  for (const auto& [origin, isAllowed] : answers_.answered(kGroup)) {
    // A reference to the list's head, because prepending moves the head: a copy would leave both
    // lists empty.
    GList*& list = isAllowed ? allowed : blocked;
    list = g_list_prepend(list, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(context_, allowed, blocked);
  // The origins were created for these lists alone, so they are released together with the nodes.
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
