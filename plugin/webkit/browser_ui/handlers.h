// One installer for each thing an off-screen view cannot show by itself.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace quill::plugin::webkit::browser_ui {

void installOptionMenu(WebKitWebView* view, GtkWindow* parent);
void installScriptDialogs(WebKitWebView* view, GtkWindow* parent);
void installContextMenu(WebKitWebView* view, GtkWindow* parent);
void installFileChooser(WebKitWebView* view, GtkWindow* parent);
void installHttpAuth(WebKitWebView* view, GtkWindow* parent);
void installNewWindow(WebKitWebView* view, GtkWindow* parent);
void installDownloads(WebKitWebView* view, GtkWindow* parent);
void installPermissions(WebKitWebView* view, GtkWindow* parent);
void installNotifications(WebKitWebView* view, GtkWindow* parent);
void installPrinting(WebKitWebView* view, GtkWindow* parent);
void installUnresponsivePage(WebKitWebView* view, GtkWindow* parent);

// A page's window.open(): a view related to `opener` in a window of its own, transient for
// `parent`, shown once the page is ready; it goes when the page closes it, when the user does, or
// with `opener`. `parent` holds `opener` or outlives it.
WebKitWebView* openPopup(WebKitWebView* opener, GtkWindow* parent);

// The program's application, which desktop notifications go through, or nullptr if there is none
// (or it is not registered, is another process's, or has no session bus).
GApplication* notificationApplication();
// Answers a page's request to show notifications: with the answer remembered for its origin, else
// with the user's, asked over `parent`.
void decideNotificationPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                                  GtkWindow* parent);
// What a request from `origin` would be answered now.
WebKitPermissionState notificationPermissionState(WebKitWebView* view, const std::string& origin);

// Opens the print dialog for the page over `parent`; returns once it is closed.
void printPage(WebKitWebView* view, GtkWindow* parent);

}  // namespace quill::plugin::webkit::browser_ui
