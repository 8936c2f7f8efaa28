// Whether a site may use the camera or the microphone: asked once per origin and device, in a
// dialog modal to the program's window, and remembered in the profile. Sharing the screen is asked
// each time, as browsers do; the desktop's portal then asks what to share.
#include <memory>
#include <string>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/media_permissions.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// What a request asks for: the devices to remember the answer for, none for the screen.
struct MediaRequest {
  std::vector<MediaDevice> devices;
  bool screen = false;
};

MediaRequest whatIsAsked(WebKitPermissionRequest* request) {
  auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
  if (webkit_user_media_permission_is_for_display_device(media)) return {{}, true};
  MediaRequest asked;
  if (webkit_user_media_permission_is_for_video_device(media))
    asked.devices.push_back(MediaDevice::Camera);
  if (webkit_user_media_permission_is_for_audio_device(media))
    asked.devices.push_back(MediaDevice::Microphone);
  return asked;
}

std::string nameOf(const MediaRequest& asked) {
  if (asked.screen) return "screen sharing";
  if (asked.devices.empty()) return "camera or microphone";
  if (asked.devices.size() == 2) return "camera and microphone";
  return asked.devices.front() == MediaDevice::Camera ? "camera" : "microphone";
}

// The page waits for its answer until the dialog closes.
struct PendingQuestion {
  glib::GObjectPtr<WebKitPermissionRequest> request;
  glib::GObjectPtr<WebKitWebContext> context;  // holds the remembered answers
  std::string origin;
  MediaRequest asked;
};

void deny(WebKitPermissionRequest* request, const MediaRequest& asked, const std::string& why) {
  log::debug(text::escapeControlCharacters("Permission denied: " + nameOf(asked) + why));
  webkit_permission_request_deny(request);
}

void answer(const PendingQuestion* pending, int response) {
  WebKitPermissionRequest* request = pending->request.get();
  MediaPermissions* permissions = mediaPermissionsOf(pending->context.get());
  const SiteAnswer given = response == GTK_RESPONSE_ACCEPT   ? SiteAnswer::Allowed
                           : response == GTK_RESPONSE_REJECT ? SiteAnswer::Blocked
                                                             : SiteAnswer::Ask;
  // Closed without an answer, nothing is remembered and the site's next request is asked again.
  if (given != SiteAnswer::Ask)
    for (MediaDevice device : pending->asked.devices)
      permissions->remember(device, pending->origin, given);
  if (given == SiteAnswer::Allowed)
    webkit_permission_request_allow(request);
  else
    deny(request, pending->asked,
         " for " + pending->origin +
             (given == SiteAnswer::Blocked ? " (blocked)" : " (not answered)"));
}

const char* questionOf(const MediaRequest& asked) {
  if (asked.screen) return _("Allow %s to share your screen?");
  if (asked.devices.size() == 2) return _("Allow %s to use your camera and microphone?");
  return asked.devices.front() == MediaDevice::Camera ? _("Allow %s to use your camera?")
                                                      : _("Allow %s to use your microphone?");
}

void ask(WebKitWebView* view, WebKitPermissionRequest* request, GtkWindow* parent,
         const std::string& origin, const MediaRequest& asked) {
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, questionOf(asked), origin.c_str());
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      asked.screen ? _("The desktop then asks what to share. This site is asked again next time.")
                   : _("The answer is remembered for this site."));
  gtk_window_set_title(GTK_WINDOW(dialog),
                       asked.screen ? _("Screen Sharing") : _("Camera and Microphone"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Block"), GTK_RESPONSE_REJECT, _("_Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  auto pending = std::make_shared<PendingQuestion>(PendingQuestion{
      glib::retain(request), glib::retain(webkit_web_view_get_context(view)), origin, asked});
  runDialog(dialog, [pending](GtkDialog*, int response) { answer(pending.get(), response); });
}

}  // namespace

void decideMediaPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                           GtkWindow* parent) {
  const MediaRequest asked = whatIsAsked(request);
  if (!asked.screen && asked.devices.empty()) return deny(request, asked, " (nothing asked)");
  // The engine does not say which frame asks: the answer is for the page's origin, whose frames of
  // other sites may ask only where it lets them (<iframe allow="camera">).
  const std::string origin = originOf(webkit_web_view_get_uri(view));
  if (origin.empty()) return deny(request, asked, " (the page has no origin)");
  if (asked.screen) return ask(view, request, parent, origin, asked);
  MediaPermissions* permissions = mediaPermissionsOf(webkit_web_view_get_context(view));
  if (permissions == nullptr)
    return deny(request, asked, " (no profile to remember the answer in)");
  bool allAllowed = true;
  for (MediaDevice device : asked.devices) {
    const SiteAnswer remembered = permissions->of(device, origin);
    if (remembered == SiteAnswer::Blocked)
      return deny(request, asked, " for " + origin + " (blocked)");
    allAllowed = allAllowed && remembered == SiteAnswer::Allowed;
  }
  if (allAllowed) return webkit_permission_request_allow(request);
  ask(view, request, parent, origin, asked);
}

WebKitPermissionState mediaPermissionState(WebKitWebView* view, MediaDevice device,
                                           const std::string& origin) {
  MediaPermissions* permissions = mediaPermissionsOf(webkit_web_view_get_context(view));
  if (permissions == nullptr || origin.empty()) return WEBKIT_PERMISSION_STATE_DENIED;
  switch (permissions->of(device, origin)) {
    case SiteAnswer::Allowed:
      return WEBKIT_PERMISSION_STATE_GRANTED;
    case SiteAnswer::Blocked:
      return WEBKIT_PERMISSION_STATE_DENIED;
    case SiteAnswer::Ask:
      break;
  }
  return WEBKIT_PERMISSION_STATE_PROMPT;
}

}  // namespace quill::plugin::webkit::browser_ui
