// <input type=file>: a file chooser modal to the program's window.
#include <memory>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// Turns a page's request for files into a dialog and gives WebKit the outcome. The signal handler
// builds the dialog from the request and keeps a reference to it for the response callback, which
// ends the request here with either the chosen paths or a cancel.
void answer(WebKitFileChooserRequest* request, GtkDialog* dialog, int response) {
  GSList* chosen = response == GTK_RESPONSE_ACCEPT
                       ? gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog))
                       : nullptr;
  // GLib's empty list is null, so accepting with no usable path cancels too.
  if (chosen == nullptr) {
    webkit_file_chooser_request_cancel(request);
  } else {
    std::vector<const char*> files;
    for (GSList* it = chosen; it != nullptr; it = it->next)
      files.push_back(static_cast<const char*>(it->data));
    // WebKit finds the end of the array by this null: two files make three entries.
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(request, files.data());
    // Freed only now, since the array borrowed the list's strings.
    g_slist_free_full(chosen, g_free);
  }
}

gboolean onRunFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      multiple ? _("Choose Files") : _("Choose a File"), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
      _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Open"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  // The answer is read as file names, which only local files have.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // Null when the page names no accepted types; the dialog then filters nothing.
  if (GtkFileFilter* accepted = webkit_file_chooser_request_get_mime_types_filter(request)) {
    gtk_file_chooser_add_filter(chooser, accepted);
    gtk_file_chooser_set_filter(chooser, accepted);
  }
  // The page waits for its files until the dialog is answered.
  std::shared_ptr<WebKitFileChooserRequest> pending(glib::retain(request).release(),
                                                    g_object_unref);
  runDialog(dialog, [pending](GtkDialog* dialog, int response) {
    answer(pending.get(), dialog, response);
  });
  // TRUE keeps WebKit's default handler from opening its own chooser.
  return TRUE;
}

}  // namespace

// The handler gets the window as a bare pointer, so it must outlive the connection.
FileChooser::FileChooser(WebKitWebView* view, GtkWindow* parent)
    : runFileChooser_(view, "run-file-chooser", G_CALLBACK(onRunFileChooser), parent) {}

}  // namespace quill::plugin::webkit::browser_ui
