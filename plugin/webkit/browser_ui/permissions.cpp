// Permission requests: notifications, the camera, the microphone and the screen as the user
// answers; the others (location, clipboard, ...) denied, and said so.
#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// Gives the log a readable name for a request about to be denied. The first matching type in the
// table wins; a type the table lacks falls back to its GObject class name, so a new kind of
// request can still be told apart in the log.
const char* kindOf(WebKitPermissionRequest* request) {
  struct Kind {
    // A function rather than a GType value, since GObject types get their numbers at run time,
    // when the function is called.
    GType (*type)();
    const char* name;
  };
  static const Kind kinds[] = {
      {webkit_geolocation_permission_request_get_type, "location"},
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

// Returns TRUE on each path, which tells the engine that the request is handled here and keeps its
// default handler from running.
gboolean onPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                             gpointer parent) {
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) {
    decideNotificationPermission(view, request, static_cast<GtkWindow*>(parent));
    return TRUE;
  }
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    decideMediaPermission(view, request, static_cast<GtkWindow*>(parent));
    return TRUE;
  }
  log::debug(std::string("Permission denied: ") + kindOf(request));
  webkit_permission_request_deny(request);
  return TRUE;
}

// A page that asks first (navigator.permissions.query) learns the answer it would get.
gboolean onQueryPermissionState(WebKitWebView* view, WebKitPermissionStateQuery* query, gpointer) {
  const char* name = webkit_permission_state_query_get_name(query);
  const std::string origin = glib::takeString(
      webkit_security_origin_to_string(webkit_permission_state_query_get_security_origin(query)));
  // Stays denied for a name not matched below, such as "geolocation", in line with
  // onPermissionRequest, which denies that request. g_strcmp0 also accepts a null name.
  WebKitPermissionState state = WEBKIT_PERMISSION_STATE_DENIED;
  if (g_strcmp0(name, "notifications") == 0)
    state = notificationPermissionState(view, origin);
  else if (g_strcmp0(name, "camera") == 0)
    state = mediaPermissionState(view, MediaDevice::Camera, origin);
  else if (g_strcmp0(name, "microphone") == 0)
    state = mediaPermissionState(view, MediaDevice::Microphone, origin);
  // The page's query stays pending until this call, so each path has to reach it.
  webkit_permission_state_query_finish(query, state);
  return TRUE;
}

}  // namespace

Permissions::Permissions(WebKitWebView* view, GtkWindow* parent)
    : request_(view, "permission-request", G_CALLBACK(onPermissionRequest), parent),
      query_(view, "query-permission-state", G_CALLBACK(onQueryPermissionState), nullptr) {}

}  // namespace quill::plugin::webkit::browser_ui
