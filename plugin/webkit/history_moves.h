// Back and forward in the view's history, as a browser's window goes: Alt+Left and Alt+Right
// when the page leaves them unhandled, and the mouse's back and forward buttons.
#pragma once

#include <webkit2/webkit2.h>

#include "plugin/webkit/page_script.h"

namespace quill::plugin::webkit {

// The mouse's back and forward buttons, as X and GDK number them.
inline constexpr int kBackButton = 8;
inline constexpr int kForwardButton = 9;
inline constexpr bool isHistoryButton(int button) {
  return button == kBackButton || button == kForwardButton;
}

// One step back or forward; nothing where there is nothing to go to.
void moveInHistory(WebKitWebView* view, bool forward);

// The engine takes Alt+Left and Alt+Right that the page leaves alone to scroll by a page, so the
// key never comes back unused the way reload's does: a script of ours in a world of its own sees
// each real one reach the top of its frame and, once every listener of the page has had it, asks
// for the move unless the page prevented its default.
class HistoryKeys {
 public:
  HistoryKeys(WebKitWebView* view, WebKitUserContentManager* content);

 private:
  WebKitWebView* view_;
  PageScript script_;
};

}  // namespace quill::plugin::webkit
