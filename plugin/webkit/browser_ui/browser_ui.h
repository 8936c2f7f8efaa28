// What a browser window does by itself and an off-screen view does not: pop-ups, dialogs, menus,
// downloads, new windows, printing, permission requests and the question about a page that does
// not respond, shown over the program's window.
//
// Implemented:
//  [x] <select> pop-ups as menus at the element, from the current choice; a typed letter moves to
//      the next item that starts with it
//  [x] alert, confirm, prompt, leave-page question; from a page's second dialog in quick
//      succession on, a check box that answers its further alert, confirm and prompt at once
//      until it navigates
//  [x] a page that does not respond: after the engine has said so for 5 s, the question "The page
//      is not responding" (Reload ends its web process and reloads it; Wait asks again later);
//      it goes away when the page answers
//  [x] context menu: on a link, open it in the default browser (web and mail addresses only) and
//      copy its address; on an image, copy its pixels and save it as (a file chooser in the
//      download folder, the download in the strip); the checker's suggestions for a misspelt
//      word, cut, copy, paste, select all, print, inspect (the inspector opens on the page, not
//      on the element under the pointer)
//  [x] spell checking in the user's languages, else French and English, its dictionaries loaded
//      once a field is about to be typed into
//  [x] printing: window.print() and the menu open GTK's print dialog
//  [x] <input type=file>
//  [x] <input type=color>: GTK's palette in a dialog of ours, as wide as fits the window
//  [x] HTTP and proxy authentication
//  [x] new windows: a link or form with a target opens in the same view (web addresses only); a
//      script's window.open() opens a pop-up window related to its page (window.opener,
//      postMessage), sized as asked within the work area, with the page's address read-only and a
//      padlock for HTTPS; closed by the page or the user, and with its opener. Pop-ups without a
//      user gesture are blocked, as the engine does by default
//  [x] downloads into the download folder, reported in the log and followed in a strip over
//      the bottom of the view: progress, done or failed and why; cancel, open, show in folder
//  [x] notifications: permission asked once per origin in a dialog and remembered in the profile;
//      shown as desktop notifications through the program's application (title, body, the
//      page's title); a click brings the window to the front and reaches the page; close()
//      withdraws them
//  [x] other permission requests denied
// Missing:
//  [ ] a <select> menu stays up when its element is removed or the page navigates away (the
//      engine does not say so; choosing then does nothing)
//  [ ] a pop-up's page does not choose where its window goes (its left and top are from the
//      off-screen view): it is centred on its opener's window
//  [ ] the colour chooser has no editor for a colour outside its palette (the editor would make
//      it wider than the window)
//  [ ] a notification the user dismisses on the desktop stays open for the page (GNotification
//      does not say so); a notification's icon, image and actions are not shown
//  [ ] a request to show notifications that the user closes unanswered is refused (the engine
//      has no "not now"), though nothing is remembered and the next one is asked again; a
//      blocked site reads Notification.permission as "default" until it asks and is refused
//  [ ] the download strip's buttons take no keyboard focus (the strip is a pop-up window)
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "plugin/webkit/browser_ui/parts.h"
#include "plugin/webkit/browser_ui/spelling.h"

namespace quill::plugin::webkit {

// Handles `view`'s pop-up, dialog, download, new-window, permission, notification and
// responsiveness signals while it lives; it must go before `view`. `view` lives in an off-screen
// window, so everything it would show appears over `parent`, transient for it; so do the page's
// own pop-up windows. `parent` must outlive `view`.
class BrowserUi {
 public:
  BrowserUi(WebKitWebView* view, GtkWindow* parent);

 private:
  browser_ui::OptionMenu optionMenu_;
  browser_ui::ScriptDialogs scriptDialogs_;
  browser_ui::ContextMenu contextMenu_;
  browser_ui::FileChooser fileChooser_;
  browser_ui::ColourChooser colourChooser_;
  browser_ui::HttpAuth httpAuth_;
  browser_ui::NewWindow newWindow_;
  browser_ui::Downloads downloads_;
  browser_ui::Permissions permissions_;
  browser_ui::Notifications notifications_;
  browser_ui::Printing printing_;
  browser_ui::UnresponsivePage unresponsivePage_;
  browser_ui::SpellingOnDemand spelling_;
};

// The browser UI of a view that no browser owns: it lives until `view` is destroyed.
void installBrowserUi(WebKitWebView* view, GtkWindow* parent);

}  // namespace quill::plugin::webkit
