#include "plugin/webkit/browser_ui/default_browser.h"

#include <string>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit::browser_ui {

void openInDefaultBrowser(GtkWindow* window, const char* uri) {
  GError* error = nullptr;
  // GIO's default handler for the scheme; GTK goes through the OpenURI portal where it should.
  const bool opened = gtk_show_uri_on_window(window, uri, gtk_get_current_event_time(), &error);
  glib::GErrorPtr owned(error);
  if (!opened) {
    log::message("Could not open " + text::escapeControlCharacters(uri) +
                 " in the default browser: " + (owned ? owned->message : "unknown error"));
  } else {
    log::debug("Opened in the default browser: " + text::escapeControlCharacters(uri));
  }
}

}  // namespace quill::plugin::webkit::browser_ui
