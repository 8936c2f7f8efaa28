#include "plugin/webkit/title_watch.h"

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kWorld = "quill";
constexpr const char* kHandler = "quillTitle";

// Only a change of a title on the hovered element or one of its ancestors is reported.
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
      window.webkit.messageHandlers.quillTitle.postMessage(titleOf(hovered));
  }).observe(document, {subtree: true, attributes: true, attributeFilter: ['title']});
})();)js";

}  // namespace

TitleWatch::TitleWatch(WebKitUserContentManager* content, Changed changed)
    : content_(content),
      changed_(std::move(changed)),
      received_(content_, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                G_CALLBACK(onMessage), this),
      script_(content_, kWatch, kWorld) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler,
                                                                         kWorld);
}

gboolean TitleWatch::onMessage(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply*, gpointer self) {
  // Anything but a string is none of ours.
  if (!jsc_value_is_string(value)) return TRUE;
  glib::GCharPtr title(jsc_value_to_string(value));
  static_cast<TitleWatch*>(self)->changed_(title.get());
  return TRUE;
}

}  // namespace quill::plugin::webkit
