// The address a pop-up shows above its page, so the user sees which site asks for a password.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quill::plugin::webkit::browser_ui {

inline constexpr const char* kPadlockIcon = "channel-secure-symbolic";

// Whether the address shows the padlock: an https page whose certificate the engine checked
// without an error. `tlsKnown` and `errors` are what webkit_web_view_get_tls_info answered.
bool showsPadlock(const char* uri, bool tlsKnown, GTlsCertificateFlags errors);

// A read-only entry with `view`'s address, the padlock as its first icon, kept up to date as the
// view navigates. The address is the page's that is shown: a load that has not yet committed
// (a redirect, a slow server) does not put its address there.
GtkWidget* newAddressBar(WebKitWebView* view);

}  // namespace quill::plugin::webkit::browser_ui
