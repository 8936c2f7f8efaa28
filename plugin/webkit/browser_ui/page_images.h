// A page's image, from the context menu: copied to the clipboard, or saved where the user says.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace quill::plugin::webkit::browser_ui {

// Fetches the image at `uri` through the engine (the page's cookies and cache) and puts its
// pixels on the clipboard once it is there; a failure is said in the log.
void copyImage(WebKitWebView* view, const std::string& uri);

// Asks over `parent` where to save the image at `uri` (the download folder, under the image's own
// name, to begin with), then downloads it there through the download strip, under the next free
// name if that one is taken.
void saveImageAs(WebKitWebView* view, GtkWindow* parent, const std::string& uri);

// The name an image is offered under: the last part of its address's path, made safe; "image" for
// an address without one (inline data).
std::string imageFileName(const std::string& uri);

}  // namespace quill::plugin::webkit::browser_ui
