// alert, confirm, prompt and the leave-page question: dialogs modal to the program's window.
#include <memory>

#include "plugin/glib/handles.h"
#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

struct ScriptDialogUnref {
  void operator()(WebKitScriptDialog* dialog) const { webkit_script_dialog_unref(dialog); }
};

// The page waits for its answer until the dialog closes.
struct PendingScriptDialog {
  std::unique_ptr<WebKitScriptDialog, ScriptDialogUnref> request;
  GtkWidget* entry = nullptr;  // prompt only
};

void onResponse(GtkDialog* dialog, int response, gpointer pendingData) {
  auto* pending = static_cast<PendingScriptDialog*>(pendingData);
  WebKitScriptDialog* request = pending->request.get();
  bool accepted = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(request)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(request, accepted);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // Not setting a text answers null, as a cancelled prompt does.
      if (accepted)
        webkit_script_dialog_prompt_set_text(request,
                                             gtk_entry_get_text(GTK_ENTRY(pending->entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
      break;
  }
  webkit_script_dialog_close(request);
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The page's address heads the dialog, so a page cannot pass its text off as the program's.
void setTitleFromPage(GtkWindow* dialog, WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  std::unique_ptr<GUri, decltype(&g_uri_unref)> parsed(
      uri != nullptr ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr, g_uri_unref);
  if (parsed == nullptr) return;
  const char* host = g_uri_get_host(parsed.get());
  gtk_window_set_title(dialog, host != nullptr && *host ? host : uri);
}

gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* request, gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(request);
  bool question = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(request));
  setTitleFromPage(GTK_WINDOW(dialog), view);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Stay", GTK_RESPONSE_CANCEL, "_Leave",
                           GTK_RESPONSE_OK, nullptr);
  } else if (question) {
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_OK",
                           GTK_RESPONSE_OK, nullptr);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  }
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  auto* pending = glib::keepWith(dialog, std::make_unique<PendingScriptDialog>(PendingScriptDialog{
                                             std::unique_ptr<WebKitScriptDialog, ScriptDialogUnref>(
                                                 webkit_script_dialog_ref(request))}));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    pending->entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(pending->entry),
                       webkit_script_dialog_prompt_get_default_text(request));
    gtk_entry_set_activates_default(GTK_ENTRY(pending->entry), TRUE);
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    gtk_box_pack_end(GTK_BOX(area), pending->entry, FALSE, FALSE, 0);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending);
  gtk_widget_show_all(dialog);
  return TRUE;
}

}  // namespace

void installScriptDialogs(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), parent);
}

}  // namespace quill::plugin::webkit::browser_ui
