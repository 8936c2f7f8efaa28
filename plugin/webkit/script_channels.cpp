#include "plugin/webkit/script_channels.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/site.h"

namespace quill::plugin::webkit {
namespace {

// The engine's handler exists only in a script world of ours, in every frame, where the page's
// scripts cannot reach it, and where `location` is the frame's own: so a post says truly which
// origin it comes from, and one from another site is refused.
constexpr const char* kHandler = "quillScriptChannels";
constexpr const char* kWorld = "quill-script-channels";

// The two worlds of a frame share its DOM: a post and its answer cross between them as events on
// the frame's document, with JSON text, which any world reads, as their detail. Each listener is
// the first on the document (these scripts run before any of the page's) and stops the event
// there. The relay passes each post on as a protocol::page::ChannelPost. What is kept is kept per
// document: the engine may give a new document the window of the empty one before it.
constexpr const char* kRelay = R"js((() => {
  const key = Symbol.for('quill.relay');
  if (document[key]) return;
  Object.defineProperty(document, key, {value: true});
  const handler = window.webkit.messageHandlers.quillScriptChannels;
  const target = document;
  const answer = (id, error, result) => target.dispatchEvent(new CustomEvent(
      'quill-script-channel-answer', {detail: JSON.stringify({id, error, result: String(result)})}));
  target.addEventListener('quill-script-channel-post', event => {
    event.stopImmediatePropagation();
    let post;
    try { post = JSON.parse(event.detail); } catch (e) { return; }
    handler.postMessage(JSON.stringify({channel: post.channel, message: post.message,
                                        frameId: post.frameId, origin: location.origin}))
        .then(r => answer(post.id, r.error, r.result), e => answer(post.id, true, e));
  }, true);
})();)js";

// In the page's world: `window.NAME.postMessage(text)` for each channel name, returning a promise.
// What it uses is taken at once, so a page that replaces it later cannot intercept the posts; the
// frame id and the posts waiting for an answer are kept per document.
constexpr const char* kChannels = R"js((names => {
  const key = Symbol.for('quill.scriptChannels');
  if (!document[key]) {
    const words = crypto.getRandomValues(new Uint32Array(2));
    const target = document;
    const bridge = {
      frameId: Array.from(words, w => w.toString(16).padStart(8, '0')).join(''),
      waiting: new Map(), next: 1, parse: JSON.parse, stringify: JSON.stringify,
      dispatch: EventTarget.prototype.dispatchEvent.bind(target), Event: CustomEvent
    };
    Object.defineProperty(document, key, {value: bridge});
    target.addEventListener('quill-script-channel-answer', event => {
      event.stopImmediatePropagation();
      let answer;
      try { answer = bridge.parse(event.detail); } catch (e) { return; }
      const settle = bridge.waiting.get(answer.id);
      if (!settle) return;
      bridge.waiting.delete(answer.id);
      answer.error ? settle.reject(answer.result) : settle.resolve(answer.result);
    }, true);
  }
  const bridge = document[key];
  for (const name of names) {
    const channel = Object.freeze({
      postMessage(text) {
        return new Promise((resolve, reject) => {
          const id = bridge.next++;
          bridge.waiting.set(id, {resolve, reject});
          bridge.dispatch(new bridge.Event('quill-script-channel-post', {detail: bridge.stringify(
              {id, channel: name, message: String(text), frameId: bridge.frameId})}));
        });
      }
    });
    try {
      Object.defineProperty(window, name, {value: channel, configurable: true, writable: true});
    } catch (e) {
      console.error('Script channel ' + name + ' cannot be installed: ' + e);
    }
  }
}))js";

}  // namespace

ScriptChannels::ScriptChannels(WebKitWebView* view, WebKitUserContentManager* content,
                               Posted posted)
    : view_(view),
      content_(content),
      posted_(std::move(posted)),
      replies_(jsc_context_new()),
      terminated_(view_, "web-process-terminated", G_CALLBACK(onTerminated), this),
      relay_(content_, kHandler, kWorld, kRelay,
             PageScript::Received<protocol::page::ChannelPost>(
                 [this](const protocol::page::ChannelPost& post, WebKitScriptMessageReply* reply) {
                   received(post, reply);
                 })) {}

ScriptChannels::~ScriptChannels() { forgetPending(); }

void ScriptChannels::setService(const std::string& uri) { serviceSite_ = siteOf(uri); }

std::string ScriptChannels::channelsScript() const {
  return std::string(kChannels) + "(" + nlohmann::json(names_).dump() + ");";
}

void ScriptChannels::add(const std::vector<std::string>& names) {
  for (const auto& name : names)
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  const auto source = channelsScript();
  channels_ = UserScript(content_, source);
  // New documents get the scripts; the one on screen now gets them too, in its main frame.
  webkit_web_view_evaluate_javascript(view_, kRelay, -1, kWorld, nullptr, nullptr, nullptr,
                                      nullptr);
  webkit_web_view_evaluate_javascript(view_, source.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

void ScriptChannels::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer self) {
  static_cast<ScriptChannels*>(self)->forgetPending();
}

void ScriptChannels::received(const protocol::page::ChannelPost& post,
                              WebKitScriptMessageReply* reply) {
  if (serviceSite_.empty() || siteOf(post.origin) != serviceSite_) {
    log::message(text::escapeControlCharacters("Refused a post on the script channel " +
                                               post.channel + " from " + post.origin +
                                               ": it is not the service's site"));
    webkit_script_message_reply_return_error_message(
        reply, "Only the service's own pages may post on script channels");
    return;
  }
  if (std::find(names_.begin(), names_.end(), post.channel) == names_.end()) {
    webkit_script_message_reply_return_error_message(reply, "There is no such script channel");
    return;
  }
  const auto callbackId = std::to_string(nextCallbackId_++);
  pending_[callbackId] = {post.frameId,
                          ScriptMessageReplyPtr(webkit_script_message_reply_ref(reply))};
  posted_({post.channel, post.message, callbackId, post.frameId});
}

void ScriptChannels::answer(bool error, const std::string& result, const std::string& callbackId,
                            const std::string& frameId) {
  const auto it = pending_.find(callbackId);
  if (it == pending_.end() || it->second.frameId != frameId) return;
  const auto json = nlohmann::json{{"error", error}, {"result", result}}.dump();
  glib::GObjectPtr<JSCValue> value(jsc_value_new_from_json(replies_.get(), json.c_str()));
  webkit_script_message_reply_return_value(it->second.reply.get(), value.get());
  pending_.erase(it);
}

void ScriptChannels::forgetPending() { pending_.clear(); }

}  // namespace quill::plugin::webkit
