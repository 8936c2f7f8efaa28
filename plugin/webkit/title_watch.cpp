#include "plugin/webkit/title_watch.h"

#include "plugin/glib/handles.h"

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
                G_CALLBACK(onMessage), this) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler,
                                                                         kWorld);
  script_ = webkit_user_script_new_for_world(kWatch, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kWorld,
                                             nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script_);
}

TitleWatch::~TitleWatch() {
  webkit_user_content_manager_remove_script(content_, script_);
  webkit_user_script_unref(script_);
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
