#include "plugin/webkit/browser_ui/popup_address.h"

#include "platform/text/translation.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

void show(GtkEntry* entry, WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  gtk_entry_set_text(entry, uri != nullptr ? uri : "");
  GTlsCertificate* certificate = nullptr;
  GTlsCertificateFlags errors = GTlsCertificateFlags(0);
  const bool known = webkit_web_view_get_tls_info(view, &certificate, &errors);
  const bool padlock = showsPadlock(uri, known, errors);
  gtk_entry_set_icon_from_icon_name(entry, GTK_ENTRY_ICON_PRIMARY,
                                    padlock ? kPadlockIcon : nullptr);
  gtk_entry_set_icon_tooltip_text(entry, GTK_ENTRY_ICON_PRIMARY,
                                  padlock ? _("Secure connection") : nullptr);
}

// Once a load commits, its address and certificate are the page's; when it ends, a change of
// address within the page during the load counts too.
void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer entry) {
  if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) show(GTK_ENTRY(entry), view);
}

// While a load is under way the address is the one it goes to, not the page's: left to the load.
// Otherwise the page changed its own address (history.pushState, a fragment) or a load failed
// and the view went back to the page's.
void onUri(WebKitWebView* view, GParamSpec*, gpointer entry) {
  if (!webkit_web_view_is_loading(view)) show(GTK_ENTRY(entry), view);
}

}  // namespace

bool showsPadlock(const char* uri, bool tlsKnown, GTlsCertificateFlags errors) {
  const char* scheme = uri != nullptr ? g_uri_peek_scheme(uri) : nullptr;
  return scheme != nullptr && g_str_equal(scheme, "https") && tlsKnown && errors == 0;
}

GtkWidget* newAddressBar(WebKitWebView* view) {
  GtkWidget* entry = gtk_entry_new();
  // Selectable and copyable, never typed into: the address is the page's.
  gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
  show(GTK_ENTRY(entry), view);
  // Connected with the entry, so they end when it goes.
  g_signal_connect_object(view, "load-changed", G_CALLBACK(onLoadChanged), entry, GConnectFlags(0));
  g_signal_connect_object(view, "notify::uri", G_CALLBACK(onUri), entry, GConnectFlags(0));
  return entry;
}

}  // namespace quill::plugin::webkit::browser_ui
