// One part for each thing an off-screen view cannot show by itself. Each part holds its handlers
// on the view, and takes them off when it goes: it must go before the view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/media_permissions.h"

namespace quill::plugin::webkit::browser_ui {

// <select> pop-ups as menus over `parent`.
class OptionMenu {
 public:
  OptionMenu(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection show_;
};

// alert, confirm, prompt and the leave-page question as dialogs modal to `parent`.
class ScriptDialogs {
 public:
  ScriptDialogs(WebKitWebView* view, GtkWindow* parent);
  ScriptDialogs(const ScriptDialogs&) = delete;  // its handlers hold its address
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;
  struct Page;  // the dialogs of the view's current page

 private:
  // Shared with the dialogs still open, which may outlive this.
  std::shared_ptr<Page> page_;
  glib::SignalConnection dialog_, loadChanged_;
};

// The context menu over `parent`.
class ContextMenu {
 public:
  ContextMenu(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection contextMenu_;
};

// <input type=file> in a file chooser modal to `parent`.
class FileChooser {
 public:
  FileChooser(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection runFileChooser_;
};

// <input type=color> in a colour chooser modal to `parent`.
class ColourChooser {
 public:
  ColourChooser(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection runColourChooser_;
};

// HTTP and proxy authentication in a dialog modal to `parent`.
class HttpAuth {
 public:
  HttpAuth(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection authenticate_;
};

// Links and forms with a target open in the view; window.open() in a pop-up transient for
// `parent`.
class NewWindow {
 public:
  NewWindow(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection create_, decidePolicy_;
};

// Downloads of the view, followed in a strip over it on `parent`.
class Downloads {
 public:
  Downloads(WebKitWebView* view, GtkWindow* parent);
  Downloads(const Downloads&) = delete;  // its handlers hold its address
  Downloads& operator=(const Downloads&) = delete;

 private:
  static void onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);

  WebKitWebView* view_;
  glib::WeakRef<GtkWidget> strip_;  // the strip's window, which goes with the view or `parent`
  glib::SignalConnection started_, decidePolicy_;
};

// Permission requests: notifications, the camera, the microphone and the screen asked over
// `parent`, the others denied.
class Permissions {
 public:
  Permissions(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection request_, query_;
};

// The page's notifications on the desktop; a click brings `parent` to the front.
class Notifications {
 public:
  Notifications(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection show_;
};

// window.print() in GTK's print dialog over `parent`.
class Printing {
 public:
  Printing(WebKitWebView* view, GtkWindow* parent);

 private:
  glib::SignalConnection print_;
};

// A page that does not respond: the user is asked over `parent` whether to reload it or to wait.
// The question is not modal: the program's window, its buttons included, goes on working, and the
// question goes away by itself when the page answers again.
class UnresponsivePage {
 public:
  UnresponsivePage(WebKitWebView* view, GtkWindow* parent);
  UnresponsivePage(const UnresponsivePage&) = delete;
  UnresponsivePage& operator=(const UnresponsivePage&) = delete;
  ~UnresponsivePage();

 private:
  bool responsive() const;
  void responsivenessChanged();
  void askLater();
  void ask();
  void answered(int response);
  void settle();
  static void onResponsiveness(GObject*, GParamSpec*, gpointer self);
  static void onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void onAnswer(GtkDialog*, int response, gpointer self);
  static void onQuestionDestroyed(GtkWidget*, gpointer self);

  WebKitWebView* view_;
  GtkWindow* parent_;
  async::Timer asking_;
  GtkWidget* question_ = nullptr;  // while the user is asked; destroyed by settle()
  glib::SignalConnection responsiveness_, terminated_;
};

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

// Answers a page's request to use the camera, the microphone or the screen: with the answers
// remembered for its origin, else with the user's, asked over `parent`.
void decideMediaPermission(WebKitWebView* view, WebKitPermissionRequest* request,
                           GtkWindow* parent);
// What a request from `origin` for `device` would be answered now.
WebKitPermissionState mediaPermissionState(WebKitWebView* view, MediaDevice device,
                                           const std::string& origin);

// Opens the print dialog for the page over `parent`; returns once it is closed.
void printPage(WebKitWebView* view, GtkWindow* parent);

}  // namespace quill::plugin::webkit::browser_ui
