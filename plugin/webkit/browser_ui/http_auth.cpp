// HTTP authentication: a user-name and password dialog modal to the program's window.
#include <glibmm/ustring.h>

#include <memory>
#include <string>

#include "platform/glib/handles.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/labelled_rows.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// The page waits for its answer until the dialog is answered or the engine gives up.
struct PendingLogin {
  glib::GObjectPtr<WebKitAuthenticationRequest> request;
  GtkWidget* dialog = nullptr;
  GtkWidget* user = nullptr;
  GtkWidget* password = nullptr;
  glib::SignalConnection requestCancelled;  // last: it goes before the request
};

void answer(PendingLogin* pending, int response) {
  WebKitCredential* credential = nullptr;
  if (response == GTK_RESPONSE_OK) {
    credential = webkit_credential_new(gtk_entry_get_text(GTK_ENTRY(pending->user)),
                                       gtk_entry_get_text(GTK_ENTRY(pending->password)),
                                       WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
  }
  // Without a credential the page goes on and shows what the server says to a refused login.
  webkit_authentication_request_authenticate(pending->request.get(), credential);
  if (credential != nullptr) webkit_credential_free(credential);
  gtk_entry_set_text(GTK_ENTRY(pending->password), "");
}

// The engine gave up on the request (the page went away): the question is moot.
void onRequestCancelled(WebKitAuthenticationRequest*, gpointer pendingData) {
  gtk_widget_destroy(static_cast<PendingLogin*>(pendingData)->dialog);
}

std::string introduction(WebKitAuthenticationRequest* request) {
  const char* host = webkit_authentication_request_get_host(request);
  // TRANSLATORS: %1 is the host name of the proxy or of the site.
  std::string text =
      Glib::ustring::compose(webkit_authentication_request_is_for_proxy(request)
                                 ? _("The proxy %1 asks for a user name and password.")
                                 : _("The site %1 asks for a user name and password."),
                             host)
          .raw();
  if (const char* realm = webkit_authentication_request_get_realm(request); realm && *realm)
    // TRANSLATORS: what the site says of the login it asks for, in its own words.
    text += "\n" + Glib::ustring::compose(_("It says: \u201c%1\u201d"), realm).raw();
  if (webkit_authentication_request_is_retry(request))
    text += std::string("\n\n") + _("The user name or password was not accepted. Try again.");
  return text;
}

GtkWidget* labelledEntry(GtkGrid* form, int row, const char* label) {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  addLabelledRow(form, row, label, entry);
  return entry;
}

gboolean onAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      _("Authentication Required"), parent,
      GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), _("_Cancel"),
      GTK_RESPONSE_CANCEL, _("_Log In"), GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkGrid* form = labelledRows();
  GtkWidget* intro = gtk_label_new(introduction(request).c_str());
  gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(intro), 40);
  gtk_label_set_xalign(GTK_LABEL(intro), 0);
  gtk_grid_attach(form, intro, 0, 0, 2, 1);

  auto pending = std::make_shared<PendingLogin>(glib::retain(request), dialog);
  pending->user = labelledEntry(form, 1, _("_User name"));
  pending->password = labelledEntry(form, 2, _("_Password"));
  gtk_entry_set_visibility(GTK_ENTRY(pending->password), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(pending->password), GTK_INPUT_PURPOSE_PASSWORD);
  if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
    if (const char* name = webkit_credential_get_username(proposed))
      gtk_entry_set_text(GTK_ENTRY(pending->user), name);
    webkit_credential_free(proposed);
  }
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
                    GTK_WIDGET(form));

  pending->requestCancelled = {request, "cancelled", G_CALLBACK(onRequestCancelled), pending.get()};
  runDialog(dialog, [pending](GtkDialog*, int response) { answer(pending.get(), response); });
  return TRUE;
}

}  // namespace

HttpAuth::HttpAuth(WebKitWebView* view, GtkWindow* parent)
    : authenticate_(view, "authenticate", G_CALLBACK(onAuthenticate), parent) {}

}  // namespace quill::plugin::webkit::browser_ui
