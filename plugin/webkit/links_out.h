#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

// A link the user clicks (plain or target=_blank) to another site than the service's opens in the
// user's default browser, and the view stays where it was; so does a mailto: link. A link to an
// address no browser shows (any scheme but http, https, mailto and the engine's own about:, blob:
// and data:) is refused, with a line in the log. Redirects, form posts and navigations a script
// starts stay in the view: sign-in flows pass through other sites.
class LinksOut {
 public:
  LinksOut(WebKitWebView* view, GtkWindow* program);
  LinksOut(const LinksOut&) = delete;
  LinksOut& operator=(const LinksOut&) = delete;

  // The service is the site of the address the program last loaded.
  void setService(const std::string& uri);

 private:
  static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  bool decide(WebKitNavigationAction* action);
  void openOutside(const char* uri);

  GtkWindow* program_;
  std::string serviceSite_;
  glib::SignalConnection policy_;
};

}  // namespace quill::plugin::webkit
