// A real off-screen WebKitWebView with the browser-window UI installed, a real parent window, and
// pages served from 127.0.0.1, for the browser-window UI tests.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/page_server.h"

namespace quill::plugin::testing {

// The folders the test process uses instead of the user's: set before GTK starts.
struct TestHome {
  ~TestHome();  // removes the folders
  std::string root;
  std::string downloads;                // what user-dirs.dirs names as the download folder
  std::string notificationPermissions;  // the file the view's context remembers them in
  std::string mediaPermissions;         // and its camera and microphone answers
  // Points the download folder at `folder` from now on.
  void setDownloadFolder(const std::string& folder) const;
};
const TestHome& testHome();

using quill::testing::PageServer;
using quill::testing::Response;

// Runs the main loop until `done` holds; false after `seconds` without it.
bool waitUntil(const std::function<bool()>& done, double seconds = 20);

// The shared world: the program's window (with a content widget filling it), the view in its
// off-screen window, the server.
struct World {
  GtkWindow* parent;
  GtkWidget* content;
  GtkWidget* offscreen;
  WebKitWebView* view;
  PageServer server;
  int finishedLoads = 0;
  std::string lastFinished;  // the address of the last load that finished
};
World& world();

// A view on the world's context, with the browser-window UI over the parent, in an off-screen
// window of its own as the program hosts its view. Its capture devices are the engine's mock ones.
// The window shows until endCapture(), which ends what it captures.
WebKitWebView* captureView();
// Gives the capture view's page the keyboard focus, as the program gives its view's: the page
// focused, and its off-screen window told it has the focus.
void focusCaptureView();
void endCapture();

// Loads `path` of the server and waits until it has loaded.
void loadPage(const std::string& path, const std::string& html);
// The same in `view`, from `server`.
void loadPage(WebKitWebView* view, PageServer& server, const std::string& path,
              const std::string& html);
// The script's result in `view` (by default the world's) as a string (JSON for objects); throws
// on a script error.
std::string evaluate(const std::string& script, WebKitWebView* view = nullptr);
// Waits until `script` evaluates to `expected` in `view`; false on timeout.
bool waitForScript(const std::string& script, const std::string& expected,
                   WebKitWebView* view = nullptr);
// A press and release of `button` at (x, y) of the off-screen `view` (by default the world's), as
// the plug-in gives it input.
void click(double x, double y, guint button = 1, WebKitWebView* view = nullptr);

// Moves the X pointer over the middle of `widget` once it is on screen and clicks its first button
// there, once the widget knows the pointer is over it, as the user does; false if it never got
// that far.
bool xClick(GtkWidget* widget);

// A key pressed through the X server, as a user gives it, by its xdotool name ("Return").
void pressKey(const std::string& key);

// Waits until `window` has been laid out and painted once more.
void waitForFrame(GtkWidget* window);

// The download strip while it is on screen; nullptr if it does not show in time.
GtkWindow* waitForDownloadStrip();
// Dismisses every row of the download strip whose download has ended (as its button would).
void dismissDownloadRows();

// A visible toplevel for which `match` holds; nullptr if none appears in time.
GtkWindow* waitForWindow(const std::function<bool(GtkWindow*)>& match);
// The message dialog on screen whose text is `text`; nullptr if none appears in time.
GtkWindow* waitForMessageDialog(const std::string& text);
// A visible pop-up menu, its first GtkMenu; nullptr if none appears in time.
GtkMenu* waitForMenu();
// Waits until no window other than the parent is on screen and every menu is destroyed; the
// types of the windows left if any are.
std::string windowsLeft();
// All descendants of `widget` of `type`, in tree order.
std::vector<GtkWidget*> findAll(GtkWidget* widget, GType type);
// The labels of `menu`'s items (separators as "-").
std::vector<std::string> itemLabels(GtkMenu* menu);
GtkMenuItem* itemLabelled(GtkMenu* menu, const std::string& label);
// The page's context menu, opened by a right click at the view's (x, y); nullptr if none opens.
GtkMenu* contextMenuAt(double x, double y);
// Activates the item labelled `label`, which must be there and sensitive.
void choose(GtkMenu* menu, const std::string& label);
// The button of `dialog` whose label is `label` (with its mnemonic mark), or nullptr.
GtkWidget* buttonLabelled(GtkWindow* dialog, const std::string& label);

}  // namespace quill::plugin::testing
