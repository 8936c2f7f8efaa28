// New-window requests (target=_blank, window.open): the address opens in the same view.
#include <string>

#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// Only web addresses are followed. A javascript: or data: address asked for by a frame would
// otherwise run or show in the page's own top-level document, as if the page had sent it.
void openInSameView(WebKitWebView* view, WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  const char* scheme = uri != nullptr ? g_uri_peek_scheme(uri) : nullptr;
  bool web = scheme != nullptr && (g_str_equal(scheme, "http") || g_str_equal(scheme, "https"));
  if (web) {
    webkit_web_view_load_request(view, request);
  } else {
    log::debug("New window not opened: " +
               text::escapeControlCharacters(uri != nullptr ? uri : ""));
  }
}

GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  openInSameView(view, webkit_navigation_action_get_request(action));
  return nullptr;  // no second view: the opener's window.open() gets null
}

gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  webkit_policy_decision_ignore(decision);
  openInSameView(view, webkit_navigation_action_get_request(action));
  return TRUE;
}

}  // namespace

void installNewWindow(WebKitWebView* view) {
  g_signal_connect(view, "create", G_CALLBACK(onCreate), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
}

}  // namespace quill::plugin::webkit::browser_ui
