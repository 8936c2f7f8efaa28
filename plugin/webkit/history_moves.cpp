/*
 * Steps the view through its history, directly or when the injected script reports an Alt+arrow
 * key the page left alone. The script posts true for the right arrow and false for the left.
 */
#include "plugin/webkit/history_moves.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kWorld = "quill-history-keys";
// Must match the handler name written out in kWatch, or the script's messages reach nobody.
constexpr const char* kHandler = "quillHistoryKey";

// Only a key the user typed (isTrusted), with Alt alone; the page's other listeners, its window's
// included, run before the timeout.
constexpr const char* kWatch = R"js((() => {
  window.addEventListener('keydown', e => {
    if (!e.isTrusted || !e.altKey || e.ctrlKey || e.shiftKey || e.metaKey) return;
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    setTimeout(() => {
      if (!e.defaultPrevented)
        window.webkit.messageHandlers.quillHistoryKey.postMessage(JSON.stringify(e.key === 'ArrowRight'));
    });
  }, {capture: true});
})();)js";

}  // namespace

// The two conditions exclude each other, so one call moves at most one step.
void moveInHistory(WebKitWebView* view, bool forward) {
  if (forward && webkit_web_view_can_go_forward(view)) webkit_web_view_go_forward(view);
  if (!forward && webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
}

// The callback keeps `this`, so the object must stay in place while its script is connected.
HistoryKeys::HistoryKeys(WebKitWebView* view, WebKitUserContentManager* content)
    : view_(view),
      script_(content, kHandler, kWorld, kWatch,
              PageScript::Received<protocol::page::HistoryMove>(
                  [this](const protocol::page::HistoryMove& move, WebKitScriptMessageReply*) {
                    moveInHistory(view_, move.forward);
                  })) {}

}  // namespace quill::plugin::webkit
