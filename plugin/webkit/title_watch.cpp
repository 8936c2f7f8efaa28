/*
 * Reports the title that applies to the hovered element when a title changes on it or above it.
 * The injected script remembers the last mouseover target, and its observer posts the nearest
 * title up the tree as JSON. The handler given to script_ passes that title to changed_.
 */
#include "plugin/webkit/title_watch.h"

#include "platform/glib/handles.h"
namespace quill::plugin::webkit {
namespace {

constexpr const char* kWorld = "quill";
// The script spells this name out in its postMessage call, so the two must change together.
constexpr const char* kHandler = "quillTitle";

// Only a change of a title on the hovered element or one of its ancestors is reported, as a
// protocol::page::HoveredTitle.
constexpr const char* kWatch = R"js((() => {
  let hovered = null;
  document.addEventListener('mouseover', e => { hovered = e.target; }, {capture: true, passive: true});
  const titleOf = node => {
    for (let n = node; n; n = n.parentElement)
      if (n.hasAttribute && n.hasAttribute('title')) return n.getAttribute('title');
    return '';
  };
  new MutationObserver(records => {
    if (!hovered || !hovered.isConnected) return;
    if (records.some(r => r.target === hovered || r.target.contains(hovered)))
      window.webkit.messageHandlers.quillTitle.postMessage(JSON.stringify(titleOf(hovered)));
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['title']});
})();)js";

}  // namespace

// The handler reaches changed_ through `this`, so the object must stay at its address.
TitleWatch::TitleWatch(WebKitUserContentManager* content, Changed changed)
    : changed_(std::move(changed)),
      script_(content, kHandler, kWorld, kWatch,
              PageScript::Received<protocol::page::HoveredTitle>(
                  [this](const protocol::page::HoveredTitle& hovered, WebKitScriptMessageReply*) {
                    changed_(hovered.title);
                  })) {}

}  // namespace quill::plugin::webkit
