/*
 * Decides whether a clicked link stays in the view, opens in the default browser or is refused.
 * The view's policy signal leads to decide(), whose answer is put in the engine's terms: false
 * leaves the decision alone, true cancels the navigation. The comparison needs the site kept by
 * setService(); while that is empty, web links stay in the view.
 */
#include "plugin/webkit/links_out.h"

#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/browser_ui/default_browser.h"
#include "plugin/webkit/site.h"

namespace quill::plugin::webkit {
namespace {

bool isScheme(const char* scheme, const char* name) {
  // The scheme is null when the address has none; it then matches no name, and the link ends up
  // refused. Case is ignored, so HTTPS counts as https.
  return scheme != nullptr && g_ascii_strcasecmp(scheme, name) == 0;
}

}  // namespace

// Connected before the new-window handling, which would otherwise take target=_blank links.
LinksOut::LinksOut(WebKitWebView* view, GtkWindow* program)
    : program_(program), policy_(view, "decide-policy", G_CALLBACK(onDecidePolicy), this) {}

void LinksOut::setService(const std::string& uri) { serviceSite_ = siteOf(uri); }

gboolean LinksOut::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer self) {
  // Decisions about responses are left to other handlers or the engine; the cast below holds only
  // for these two types.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (!static_cast<LinksOut*>(self)->decide(action)) return FALSE;
  // The decision is settled here, and TRUE keeps later handlers and the engine's default from
  // answering it again.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// True when the link does not go to the view: it was opened outside, or refused.
bool LinksOut::decide(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
      webkit_navigation_action_is_redirect(action))
    return false;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) return false;
  const char* scheme = g_uri_peek_scheme(uri);
  if (isScheme(scheme, "http") || isScheme(scheme, "https")) {
    if (serviceSite_.empty() || siteOf(uri) == serviceSite_) return false;
    openOutside(uri);
    return true;
  }
  if (isScheme(scheme, "mailto")) {
    openOutside(uri);
    return true;
  }
  // The engine's own addresses: blank pages, a page's generated files, inline data.
  if (isScheme(scheme, "about") || isScheme(scheme, "blob") || isScheme(scheme, "data"))
    return false;
  log::message("Refused a link to " + text::escapeControlCharacters(uri) +
               ": only web and mail addresses are followed");
  return true;
}

void LinksOut::openOutside(const char* uri) { browser_ui::openInDefaultBrowser(program_, uri); }

}  // namespace quill::plugin::webkit
