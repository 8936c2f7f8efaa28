// A real off-screen WebKitWebView with the browser-window UI installed, a real parent window, and
// pages served from 127.0.0.1, for the browser-window UI tests.
#pragma once

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quill::plugin::testing {

// The folders the test process uses instead of the user's: set before GTK starts.
struct TestHome {
  ~TestHome();  // removes the folders
  std::string root;
  std::string downloads;  // what user-dirs.dirs names as the download folder
  // Points the download folder at `folder` from now on.
  void setDownloadFolder(const std::string& folder) const;
};
const TestHome& testHome();

struct Response {
  explicit Response(std::string body = "", std::string contentType = "text/html; charset=utf-8")
      : body(std::move(body)), contentType(std::move(contentType)) {}
  Response& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // Sends the whole length and the first `bytes` of the body, the rest only on release().
  Response& holdAfter(std::size_t bytes) {
    heldAfter = bytes;
    return *this;
  }
  std::string body;
  std::optional<std::size_t> heldAfter;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  int status = 200;
};

// An HTTP server on 127.0.0.1, on the test's main loop.
class PageServer {
 public:
  PageServer();
  ~PageServer();
  std::string url(const std::string& path) const;
  void serve(const std::string& path, Response response);
  // Paths under `path` need basic authentication as `user` with `password`.
  void protect(const std::string& path, const std::string& user, const std::string& password);
  // Sends the rest of the responses held at `path` (see Response::holdAfter).
  void release(const std::string& path);

 private:
  static void handle(SoupServer*, SoupServerMessage*, const char* path, GHashTable*, gpointer);
  static void onHeldFinished(SoupServerMessage*, gpointer);
  SoupServer* server_;
  std::multimap<std::string, SoupServerMessage*> held_;  // path → response waiting for its rest
  int port_ = 0;
  std::map<std::string, Response> responses_;
  std::map<std::string, std::pair<std::string, std::string>> logins_;  // realm → user, password
};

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

// Loads `path` of the server and waits until it has loaded.
void loadPage(const std::string& path, const std::string& html);
// The script's result as a string (JSON for objects); throws on a script error.
std::string evaluate(const std::string& script);
// Waits until `script` evaluates to `expected`; false on timeout.
bool waitForScript(const std::string& script, const std::string& expected);
// A press and release of `button` at (x, y) of the view, as the plug-in gives it input.
void click(double x, double y, guint button = 1);

// Waits until `window` has been laid out and painted once more.
void waitForFrame(GtkWidget* window);
// A real click of the X server's pointer (XTEST) in the middle of `widget` as it is drawn, as a
// user makes it.
void xClick(GtkWidget* widget);

// The download strip while it is on screen; nullptr if it does not show in time.
GtkWindow* waitForDownloadStrip();
// Dismisses every row of the download strip whose download has ended (as its button would).
void dismissDownloadRows();

// A visible toplevel for which `match` holds; nullptr if none appears in time.
GtkWindow* waitForWindow(const std::function<bool(GtkWindow*)>& match);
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

}  // namespace quill::plugin::testing
