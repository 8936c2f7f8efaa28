// Permission requests (location, notifications, camera, ...): all denied, and said so.
#include "platform/log/log.h"
#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

const char* kindOf(WebKitPermissionRequest* request) {
  struct Kind {
    GType (*type)();
    const char* name;
  };
  static const Kind kinds[] = {
      {webkit_geolocation_permission_request_get_type, "location"},
      {webkit_notification_permission_request_get_type, "notifications"},
      {webkit_user_media_permission_request_get_type, "camera or microphone"},
      {webkit_clipboard_permission_request_get_type, "clipboard"},
      {webkit_pointer_lock_permission_request_get_type, "pointer lock"},
      {webkit_device_info_permission_request_get_type, "media device list"},
      {webkit_media_key_system_permission_request_get_type, "protected media"},
      {webkit_website_data_access_permission_request_get_type, "website data"},
  };
  for (const Kind& kind : kinds)
    if (G_TYPE_CHECK_INSTANCE_TYPE(request, kind.type())) return kind.name;
  return G_OBJECT_TYPE_NAME(request);
}

gboolean onPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  log::debug(std::string("Permission denied: ") + kindOf(request));
  webkit_permission_request_deny(request);
  return TRUE;
}

// A page that asks first (navigator.permissions.query) learns the answer it would get.
gboolean onQueryPermissionState(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) {
  webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
  return TRUE;
}

}  // namespace

void installPermissions(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(onPermissionRequest), nullptr);
  g_signal_connect(view, "query-permission-state", G_CALLBACK(onQueryPermissionState), nullptr);
}

}  // namespace quill::plugin::webkit::browser_ui
