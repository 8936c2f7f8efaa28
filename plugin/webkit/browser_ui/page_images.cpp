#include "plugin/webkit/browser_ui/page_images.h"

#include <glib/gstdio.h>

#include <memory>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/dialog_response.h"
#include "plugin/webkit/browser_ui/download_names.h"
#include "plugin/webkit/browser_ui/labelled_rows.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// An image on its way to the clipboard: a file in a folder of its own, both gone once it is read.
struct ImageCopy {
  std::string uri;
  std::string folder;
  std::string path;
  glib::GObjectPtr<GtkWidget> view;  // whose display's clipboard takes it
  std::string error;
};

gboolean onCopyDestination(WebKitDownload* download, const char*, gpointer copyData) {
  auto* copy = static_cast<ImageCopy*>(copyData);
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, copy->path.c_str());
  return TRUE;
}

void onCopyFailed(WebKitDownload*, GError* error, gpointer copyData) {
  static_cast<ImageCopy*>(copyData)->error = error->message;
}

// Also emitted after a failure.
void onCopyFinished(WebKitDownload* download, gpointer copyData) {
  auto* copy = static_cast<ImageCopy*>(copyData);
  if (copy->error.empty()) {
    GError* error = nullptr;
    glib::GObjectPtr<GdkPixbuf> image(gdk_pixbuf_new_from_file(copy->path.c_str(), &error));
    glib::GErrorPtr owned(error);
    if (image) {
      gtk_clipboard_set_image(gtk_widget_get_clipboard(copy->view.get(), GDK_SELECTION_CLIPBOARD),
                              image.get());
      log::debug("Image copied to the clipboard: " + text::escapeControlCharacters(copy->uri));
    } else {
      copy->error = owned ? owned->message : "not an image";
    }
  }
  if (!copy->error.empty())
    log::message("Could not copy the image " + text::escapeControlCharacters(copy->uri) + ": " +
                 text::escapeControlCharacters(copy->error));
  g_remove(copy->path.c_str());
  g_rmdir(copy->folder.c_str());
  g_object_unref(download);  // the reference copyImage() held; the copy goes with the download
}

}  // namespace

std::string imageFileName(const std::string& uri) {
  if (g_str_has_prefix(uri.c_str(), "data:")) return "image";
  glib::GUriPtr parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr));
  const char* path = parsed ? g_uri_get_path(parsed.get()) : "";
  glib::GCharPtr unescaped(g_uri_unescape_string(path, nullptr));
  std::string name = unescaped ? unescaped.get() : path;
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name.erase(0, slash + 1);
  return name.empty() ? "image" : safeFileName(name);
}

void copyImage(WebKitWebView* view, const std::string& uri) {
  GError* error = nullptr;
  glib::GCharPtr folder(g_dir_make_tmp("quill-image-XXXXXX", &error));
  glib::GErrorPtr owned(error);
  if (!folder) {
    log::message("Could not copy the image " + text::escapeControlCharacters(uri) +
                 ": no temporary folder: " + owned->message);
    return;
  }
  // A download of the context, not of the view: it is no download of the user's, so the strip
  // does not show it. Held until it has finished.
  glib::GObjectPtr<WebKitDownload> download(
      webkit_web_context_download_uri(webkit_web_view_get_context(view), uri.c_str()));
  glib::GCharPtr path(g_build_filename(folder.get(), "image", nullptr));
  auto* copy = glib::keepWith(
      download.get(), std::make_unique<ImageCopy>(ImageCopy{
                          uri, folder.get(), path.get(), glib::retain(GTK_WIDGET(view)), {}}));
  // Connected with the download, which owns the copy.
  g_signal_connect(download.get(), "decide-destination", G_CALLBACK(onCopyDestination), copy);
  g_signal_connect(download.get(), "failed", G_CALLBACK(onCopyFailed), copy);
  g_signal_connect(download.get(), "finished", G_CALLBACK(onCopyFinished), copy);
  download.release();
}

// GTK's file chooser dialog is wider than the window at its smallest (its list and sidebar): the
// user names the file and picks its folder in a small dialog of ours instead.
void saveImageAs(WebKitWebView* view, GtkWindow* parent, const std::string& uri) {
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      _("Save Image"), parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Save"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);

  GtkWidget* name = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(name), imageFileName(uri).c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(name), TRUE);
  gtk_entry_set_width_chars(GTK_ENTRY(name), 24);
  const std::string downloads = downloadFolder();
  g_mkdir_with_parents(downloads.c_str(), 0755);
  GtkWidget* folder =
      gtk_file_chooser_button_new(_("Choose a Folder"), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(folder), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(folder), downloads.c_str());
  GtkGrid* form = labelledRows();
  addLabelledRow(form, 0, _("_Name:"), name);
  addLabelledRow(form, 1, _("_Folder:"), folder);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))),
                    GTK_WIDGET(form));
  gtk_widget_grab_focus(name);

  std::shared_ptr<WebKitWebView> kept(glib::retain(view).release(), g_object_unref);
  runDialog(dialog, [kept, uri, name, folder, downloads](GtkDialog*, int response) {
    if (response != GTK_RESPONSE_ACCEPT) return;
    glib::GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(folder)));
    // As any download, it never replaces a file: a name taken gets the next free number.
    const std::string path = freePath(
        chosen ? chosen.get() : downloads, safeFileName(gtk_entry_get_text(GTK_ENTRY(name))),
        [](const std::string& path) { return pathTaken(path) || pathTaken(path + ".wkdownload"); });
    // The strip follows it as any download of the view; the destination set now is kept there.
    glib::GObjectPtr<WebKitDownload> download(
        webkit_web_view_download_uri(kept.get(), uri.c_str()));
    webkit_download_set_allow_overwrite(download.get(), FALSE);
    webkit_download_set_destination(download.get(), path.c_str());
  });
}

}  // namespace quill::plugin::webkit::browser_ui
