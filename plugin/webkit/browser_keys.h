// The keys a browser's window acts on when the page leaves them unhandled and the engine has no
// use for them: undo and redo in a field, reload, find in page. (The history's keys, which the
// engine takes to scroll, are history_moves.h's.)
#pragma once

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

namespace quill::plugin::webkit {

enum class BrowserKey { None, Undo, Redo, Reload, ReloadBypassingCache };

// Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y; F5 and Ctrl+R; Shift+F5 and Ctrl+Shift+R.
// Any other modifier held (a lock aside) makes it another key.
BrowserKey browserKeyOf(guint keyval, GdkModifierType state);

// Does what `key` does to `view`: going back or forward where there is nothing to go to does
// nothing.
void runBrowserKey(WebKitWebView* view, BrowserKey key);

// The find bar's keys: Ctrl+F opens it; F3 and Ctrl+G go to the next match, Shift+F3 and
// Ctrl+Shift+G to the previous one.
enum class FindKey { None, Open, Next, Previous };
FindKey findKeyOf(guint keyval, GdkModifierType state);

}  // namespace quill::plugin::webkit
