// <input type=file>: a file chooser modal to the program's window.
#include <memory>
#include <vector>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

struct PendingFileChoice {
  glib::GObjectPtr<WebKitFileChooserRequest> request;
};

void onResponse(GtkDialog* dialog, int response, gpointer pendingData) {
  WebKitFileChooserRequest* request = static_cast<PendingFileChoice*>(pendingData)->request.get();
  GSList* chosen = response == GTK_RESPONSE_ACCEPT
                       ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog))
                       : nullptr;
  if (chosen == nullptr) {
    webkit_file_chooser_request_cancel(request);
  } else {
    std::vector<const char*> files;
    for (GSList* it = chosen; it != nullptr; it = it->next)
      files.push_back(static_cast<const char*>(it->data));
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
    g_slist_free_full(chosen, g_free);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      multiple ? "Choose Files" : "Choose a File", parent, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (GtkFileFilter* accepted = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_chooser_add_filter(chooser, accepted);
    gtk_file_chooser_set_filter(chooser, accepted);
  }
  auto* pending = glib::keepWith(
      dialog, std::make_unique<PendingFileChoice>(PendingFileChoice{glib::retain(request)}));
  g_signal_connect(dialog, "response", G_CALLBACK(onResponse), pending);
  gtk_widget_show_all(dialog);
  return TRUE;
}

}  // namespace

void installFileChooser(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), parent);
}

}  // namespace quill::plugin::webkit::browser_ui
