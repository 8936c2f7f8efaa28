// What a browser window does by itself and an off-screen view does not: pop-ups, dialogs, menus,
// downloads, new windows, printing and permission requests, shown over the program's window.
//
// Implemented:
//  [x] <select> pop-ups as menus at the element, from the current choice; a typed letter moves to
//      the next item that starts with it
//  [x] alert, confirm, prompt, leave-page question
//  [x] context menu: the checker's suggestions for a misspelt word, cut, copy, paste, select all,
//      print, inspect (the inspector opens on the page, not on the element under the pointer)
//  [x] spell checking in the user's languages, else French and English
//  [x] printing: window.print() and the menu open GTK's print dialog
//  [x] <input type=file>
//  [x] HTTP and proxy authentication
//  [x] new windows open in the same view (web addresses only)
//  [x] downloads into the download folder, reported in the log and followed in a strip over
//      the bottom of the view: progress, done or failed and why; cancel, open, show in folder
//  [x] permission requests denied
// Missing:
//  [ ] a <select> menu stays up when its element is removed or the page navigates away (the
//      engine does not say so; choosing then does nothing)
//  [ ] window.open() returns null, so a page that scripts its pop-up (a sign-in pop-up) fails
//  [ ] link and image items in the context menu
//  [ ] a colour picker for <input type=color> (WebKit's own shows off-screen)
//  [ ] the download strip's buttons take no keyboard focus (the strip is a pop-up window)
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quill::plugin::webkit {

// Connects `view`'s pop-up, dialog, download, new-window and permission signals once. `view` lives
// in an off-screen window, so everything it would show appears over `parent`, transient for it.
// `parent` must outlive `view`.
void installBrowserUi(WebKitWebView* view, GtkWindow* parent);

}  // namespace quill::plugin::webkit
