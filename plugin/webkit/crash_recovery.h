#pragma once

#include <webkit2/webkit2.h>

#include "platform/async/loop.h"
#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// When the page's web process dies, reloads the page once and says so on the console. A second
// death within a minute shows an error page instead, with a "Reload" button, so a page that kills
// its process every time does not loop; so does every further one within that minute.
class CrashRecovery {
 public:
  explicit CrashRecovery(WebKitWebView* view);
  CrashRecovery(const CrashRecovery&) = delete;
  CrashRecovery& operator=(const CrashRecovery&) = delete;
  ~CrashRecovery();

 private:
  static void onTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer self);
  void terminated(WebKitWebProcessTerminationReason reason);

  WebKitWebView* view_;
  async::Timer recentCrash_;  // running for a minute after a crash
  glib::SignalConnection terminated_;
};

}  // namespace quill::plugin::webkit
