// One installer for each thing an off-screen view cannot show by itself.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quill::plugin::webkit::browser_ui {

void installOptionMenu(WebKitWebView* view, GtkWindow* parent);
void installScriptDialogs(WebKitWebView* view, GtkWindow* parent);
void installContextMenu(WebKitWebView* view, GtkWindow* parent);
void installFileChooser(WebKitWebView* view, GtkWindow* parent);
void installHttpAuth(WebKitWebView* view, GtkWindow* parent);
void installNewWindow(WebKitWebView* view);
void installDownloads(WebKitWebView* view, GtkWindow* parent);
void installPermissions(WebKitWebView* view);
void installPrinting(WebKitWebView* view, GtkWindow* parent);

// Opens the print dialog for the page over `parent`; returns once it is closed.
void printPage(WebKitWebView* view, GtkWindow* parent);

}  // namespace quill::plugin::webkit::browser_ui
