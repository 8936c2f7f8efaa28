#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// When the page cannot be reached (no network, a name that does not resolve, a host that does not
// answer), the view shows a page of our own that says so in French and English, with a "Retry"
// button, and the page is tried again by itself: at once when GLib's network monitor says the
// network is back, else after 5 s, 10 s, 20 s … and then every 5 minutes. A certificate refusal is
// not a network failure: it keeps the engine's page and is never tried again.
class UnreachablePage {
 public:
  explicit UnreachablePage(WebKitWebView* view);
  UnreachablePage(const UnreachablePage&) = delete;
  UnreachablePage& operator=(const UnreachablePage&) = delete;
  ~UnreachablePage();

  // A failed load of the main frame: true when it was the network's, and our page shows instead
  // of the engine's.
  bool loadFailed(const std::string& uri, const GError* error);
  // Another address was asked for: the failed one is not tried again.
  void stop();

  // The wait before the try after `failures` failed ones in a row (1 or more).
  static std::chrono::seconds retryDelay(int failures);
  // Whether a failed load is the network's fault, and so worth trying again.
  static bool isNetworkFailure(const GError* error);

 private:
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);
  void retry();

  WebKitWebView* view_;
  std::string failedUri_;  // the address being tried again, while our page is up
  int failures_ = 0;       // in a row
  bool ownPageLoading_ = false;
  async::Timer retry_;
  glib::SignalConnection changed_, network_;
};

}  // namespace quill::plugin::webkit
