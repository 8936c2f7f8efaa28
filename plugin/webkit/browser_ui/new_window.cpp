// New-window requests: a link or form with a target (target=_blank) opens in the same view; a
// script's window.open() gets a pop-up window.
#include <string>

#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

bool isWebAddress(const char* uri) {
  const char* scheme = uri != nullptr ? g_uri_peek_scheme(uri) : nullptr;
  return scheme != nullptr && (g_str_equal(scheme, "http") || g_str_equal(scheme, "https"));
}

void refuse(const char* uri) {
  log::debug("New window not opened: " + text::escapeControlCharacters(uri != nullptr ? uri : ""));
}

// Only web addresses are followed. A javascript: or data: address asked for by a frame would
// otherwise run or show in the page's own top-level document, as if the page had sent it.
void openInSameView(WebKitWebView* view, WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  if (isWebAddress(uri))
    webkit_web_view_load_request(view, request);
  else
    refuse(uri);
}

// A pop-up opens on a web address, or blank: a sign-in script often opens its window at once,
// in the click, and gives it its address once it knows it.
bool opensPopup(const char* uri) {
  return isWebAddress(uri) || uri == nullptr || *uri == '\0' || g_str_equal(uri, "about:blank");
}

GtkWidget* onCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer parent) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    openInSameView(view, request);
    return nullptr;
  }
  const char* uri = webkit_uri_request_get_uri(request);
  if (!opensPopup(uri)) {
    refuse(uri);
    return nullptr;  // the opener's window.open() gets null
  }
  return GTK_WIDGET(openPopup(view, static_cast<GtkWindow*>(parent)));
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

NewWindow::NewWindow(WebKitWebView* view, GtkWindow* parent)
    : create_(view, "create", G_CALLBACK(onCreate), parent),
      decidePolicy_(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr) {}

}  // namespace quill::plugin::webkit::browser_ui
