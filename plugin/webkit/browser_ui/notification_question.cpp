// Whether a site may show notifications: asked once per origin, in a dialog modal to the program's
// window, and remembered in the profile.
#include <memory>
#include <string>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/notification_permissions.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// The page waits for its answer until the dialog closes.
struct PendingQuestion {
  glib::GObjectPtr<WebKitPermissionRequest> request;
  glib::GObjectPtr<WebKitWebContext> context;  // holds the remembered answers
  std::string origin;
};

// `why` follows the fixed text directly, so it brings its own leading space: " (blocked)" gives
// "Permission denied: notifications (blocked)".
void deny(WebKitPermissionRequest* request, const std::string& why) {
  log::debug(text::escapeControlCharacters("Permission denied: notifications" + why));
  webkit_permission_request_deny(request);
}

// Settles the request from the dialog's response. An answer is stored before the engine hears of
// it, so a request the page makes on being answered already finds it.
void answer(const PendingQuestion* pending, int response) {
  WebKitPermissionRequest* request = pending->request.get();
  // Not tested for null: ask() is reached only once the context was found to keep permissions, and
  // `pending` holds a reference to that context.
  NotificationPermissions* permissions = notificationPermissionsOf(pending->context.get());
  if (response == GTK_RESPONSE_ACCEPT) {
    permissions->remember(pending->origin, NotificationPermission::Allowed);
    webkit_permission_request_allow(request);
  } else if (response == GTK_RESPONSE_REJECT) {
    permissions->remember(pending->origin, NotificationPermission::Blocked);
    deny(request, " for " + pending->origin + " (blocked)");
  } else {
    // Closed without an answer: nothing is remembered, and the site's next request is asked
    // again. The engine has no answer for "not now", so this one is refused.
    deny(request, " for " + pending->origin + " (not answered)");
  }
}

void ask(WebKitWebView* view, WebKitPermissionRequest* request, GtkWindow* parent,
         const std::string& origin) {
  // The question is a printf format: a translation has to keep its single %s, which takes the
  // origin.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, _("Allow %s to show notifications?"), origin.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           _("The answer is remembered for this site."));
  gtk_window_set_title(GTK_WINDOW(dialog), _("Notifications"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Block"), GTK_RESPONSE_REJECT, _("_Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  // The callback shares ownership of this, so the request and the context stay alive for as long
  // as the dialog may still be answered. The origin is a copy, so the answer is stored for the
  // site that asked even if the view has moved to another page by then.
  auto pending = std::make_shared<PendingQuestion>(PendingQuestion{
      glib::retain(request), glib::retain(webkit_web_view_get_context(view)), origin});
  runDialog(dialog, [pending](GtkDialog*, int response) { answer(pending.get(), response); });
}

}  // namespace

// Settles the request at once where it can, and opens the dialog only for an origin without a
// stored answer. Each path must allow the request, deny it or pass it to ask(), since the page
// waits until one of these happens.
void decideNotificationPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                                  GtkWindow* parent) {
  // A request comes from the page's main document: only it may ask.
  const std::string origin = originOf(webkit_web_view_get_uri(view));
  NotificationPermissions* permissions =
      notificationPermissionsOf(webkit_web_view_get_context(view));
  // This comes before the stored answers: an origin that was allowed earlier is still refused
  // while there is nothing to show its notifications through. The refusal is logged as a message,
  // where deny() logs only at debug level.
  if (notificationApplication() == nullptr) {
    log::message(
        "Permission denied: notifications (the program has no application to show "
        "them through)");
    webkit_permission_request_deny(request);
    return;
  }
  if (permissions == nullptr) return deny(request, " (no profile to remember the answer in)");
  // Answers are stored by origin, so without one there is nothing to look up or to remember.
  if (origin.empty()) return deny(request, " (the page has no origin)");
  switch (permissions->of(origin)) {
    case NotificationPermission::Allowed:
      webkit_permission_request_allow(request);
      return;
    case NotificationPermission::Blocked:
      return deny(request, " for " + origin + " (blocked)");
    case NotificationPermission::Ask:
      ask(view, request, parent, origin);
      return;
  }
}

// Refuses under the same three conditions as decideNotificationPermission, so the two have to
// change together; otherwise a page could be told it may ask and then be refused without a
// question. It opens no dialog and stores nothing. An origin without an answer gives PROMPT, and
// after Block it gives DENIED.
WebKitPermissionState notificationPermissionState(WebKitWebView* view, const std::string& origin) {
  NotificationPermissions* permissions =
      notificationPermissionsOf(webkit_web_view_get_context(view));
  if (notificationApplication() == nullptr || permissions == nullptr || origin.empty())
    return WEBKIT_PERMISSION_STATE_DENIED;
  switch (permissions->of(origin)) {
    case NotificationPermission::Allowed:
      return WEBKIT_PERMISSION_STATE_GRANTED;
    case NotificationPermission::Blocked:
      return WEBKIT_PERMISSION_STATE_DENIED;
    case NotificationPermission::Ask:
      break;
  }
  return WEBKIT_PERMISSION_STATE_PROMPT;
}

}  // namespace quill::plugin::webkit::browser_ui
