// The keys a browser's window acts on when the page leaves them unhandled and the engine has no
// use for them: undo and redo in a field, reload. (The history's keys, which the engine takes to
// scroll, are history_moves.h's.)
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

}  // namespace quill::plugin::webkit
