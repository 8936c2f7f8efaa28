// The web-view plug-in's engine glue on WebKitGTK 4.1 (GTK 3).
//
// Implemented features:
//  [x] One WebKitWebView in an off-screen toplevel of ours, software rendering (hardware
//      acceleration NEVER: several times faster than the default without a GPU); in a
//      GtkOffscreenWindow the engine would start no media
//  [x] Frames to the texture registry on the window's damage: the window's own surface at scale 1;
//      at a higher scale a copy of the damaged part, made on the X server
//  [x] Load, reload, back, forward, script evaluation with channel values, the inspector window
//  [x] Pointer input with GDK's click counts for every button (the secondary one opens the context
//      menu, the middle one pastes the primary selection); smooth wheel scrolling; the keyboard
//      modifiers held at each pointer event (Shift+click, Ctrl+wheel, Alt+drag)
//  [x] Key events of the program's window while the view has the focus; the view's own input
//      method turns them into text; every key reaches the page first, and Ctrl+Z / Ctrl+Shift+Z /
//      Ctrl+Y that it leaves unhandled are the engine's undo and redo
//  [x] Find in page: a Ctrl+F the page leaves unhandled opens the find bar over the bottom of the
//      view, which takes the keys (its entry's input method included) until Escape gives them back
//      to the page or a click into the page does; the engine's find controller finds, ignoring
//      case, around the page, every match highlighted; Return, F3 and Ctrl+G go to the next
//      match, with Shift to the previous one; "n of m" or "No matches", read by screen readers
//  [x] The off-screen window embedded in the program's, so an input method's candidate window
//      sits at the caret where the page is drawn, and the page's accessible objects say they are
//      where the page is drawn
//  [x] The page's accessible tree (put on the accessibility bus by the web process) under the
//      surface that draws the frames, inside the program's window; the off-screen window is not
//      among the application's windows
//  [x] Address, title, tooltip, cursor and console events; a title changed under a still pointer is
//      the new tooltip
//  [x] Script channels with promise replies in every frame; posts still waiting are dropped with
//      their document or their web process
//  [x] Cookies; a persistent profile under the user's data folder
//  [x] The page's process confined by the engine's sandbox (bubblewrap and seccomp)
//  [x] Certificate errors refused; one reload after a web-process crash, an error page with a
//      "Reload" button after two within a minute
//  [x] A page of our own when the service cannot be reached, tried again by itself
//  [x] Drag and drop within the page, from other programs into it and out of it; local files
//      dropped from another program given to the page by scripts of ours, the engine giving none
//  [x] The page's zoom in a browser's steps (30 % to 300 %) from Ctrl+plus, Ctrl+minus, Ctrl+0
//      and Ctrl+wheel that the page leaves unhandled, kept per site in the profile
//  [x] The unread count at the start of the page's title on the program's icon in docks
//      (com.canonical.Unity.LauncherEntry)
//  [x] Light or dark as the program's window: prefers-color-scheme follows GTK's settings, our own
//      pages take the dark scheme, and until the page paints the view is the dark window's
//      background (its own colour before the first page, a style sheet of ours before a body)
// Missing features or issues:
//  [ ] The find bar's "n of m" counts its steps from the first match it shows, which the engine
//      looks for from the page's selection: the engine says how many matches there are, not which
//      one it shows. The bar and the download strip both sit over the bottom of the view; the one
//      shown last covers the other
//  [ ] The view renders at GDK's scale for the display; a "setSize" ratio that differs from it is
//      reported in the log, not rendered
//  [ ] Console messages are the page scripts' console calls and uncaught errors; the engine's own
//      messages (network, security) stay in the web process
//  [ ] A frame id is chosen by the script in each document, not the engine's own frame id
//  [ ] Ctrl+wheel is the page's when one of its listeners stops it from reaching the window; a
//      script of ours then never sees it, and the engine scrolls as for any wheel
//  [ ] Dropped files: the page's drag events for them are not trusted ones; a folder is not given;
//      an upload area inside a frame gets none (the events go to the main document); 256 MiB
//      take some 30 s to reach the page, the script's arguments being slow to cross
#pragma once

#include <memory>

#include "platform/registrar/plugin_registrar.h"
#include "plugin/browser.h"

namespace quill::plugin {

// The browser page on WebKitGTK: one WebKitWebView in an off-screen window, its frames registered
// with the registrar's texture registry, its key input taken from the registrar's window.
std::unique_ptr<Browser> createWebKitBrowser(const PluginRegistrar& registrar, PageEvents events);

}  // namespace quill::plugin
