#include "plugin/webkit/script_channels.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace quill::plugin::webkit {
namespace {

// The page's own scripts cannot reach this name before ours has taken the handler.
constexpr const char* kHandler = "quillScriptChannels";

// Runs at the start of every document in every frame. `window.webkit` is taken at once, so a page
// that replaces it later cannot intercept the posts; the frame id is kept per document.
constexpr const char* kShim = R"js((names => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.quillScriptChannels;
  if (!handler) return;
  const key = Symbol.for('quill.frameId');
  if (!window[key]) {
    const words = crypto.getRandomValues(new Uint32Array(2));
    Object.defineProperty(window, key, {
      value: Array.from(words, w => w.toString(16).padStart(8, '0')).join('')
    });
  }
  const frameId = window[key];
  for (const name of names) {
    const channel = Object.freeze({
      postMessage(text) {
        return handler.postMessage({channel: name, message: String(text), frameId})
            .then(r => r.error ? Promise.reject(r.result) : r.result);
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
      received_(content_, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                G_CALLBACK(onMessage), this),
      terminated_(view_, "web-process-terminated", G_CALLBACK(onTerminated), this) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler,
                                                                         nullptr);
}

ScriptChannels::~ScriptChannels() {
  forgetPending();
  if (script_) webkit_user_script_unref(script_);
}

std::string ScriptChannels::script() const {
  return std::string(kShim) + "(" + nlohmann::json(names_).dump() + ");";
}

void ScriptChannels::add(const std::vector<std::string>& names) {
  for (const auto& name : names)
    if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
  if (script_) {
    webkit_user_content_manager_remove_script(content_, script_);
    webkit_user_script_unref(script_);
  }
  const auto source = script();
  script_ = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script_);
  // New documents get the script; the one on screen now gets it too, in its main frame.
  webkit_web_view_evaluate_javascript(view_, source.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

gboolean ScriptChannels::onMessage(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  static_cast<ScriptChannels*>(self)->received(value, reply);
  return TRUE;
}

void ScriptChannels::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                  gpointer self) {
  static_cast<ScriptChannels*>(self)->forgetPending();
}

void ScriptChannels::received(JSCValue* value, WebKitScriptMessageReply* reply) {
  glib::GCharPtr json(jsc_value_to_json(value, 0));
  auto post = nlohmann::json::parse(json ? json.get() : "null", nullptr, false);
  auto text = [&](const char* key) -> const std::string* {
    if (!post.is_object() || !post.contains(key) || !post[key].is_string()) return nullptr;
    return post[key].get_ptr<const std::string*>();
  };
  const auto *channel = text("channel"), *message = text("message"), *frameId = text("frameId");
  if (!channel || !message || !frameId) {
    webkit_script_message_reply_return_error_message(
        reply, "A script channel message needs the strings channel, message and frameId");
    return;
  }
  if (std::find(names_.begin(), names_.end(), *channel) == names_.end()) {
    webkit_script_message_reply_return_error_message(reply, "There is no such script channel");
    return;
  }
  const auto callbackId = std::to_string(nextCallbackId_++);
  pending_[callbackId] = {*frameId, webkit_script_message_reply_ref(reply)};
  posted_({*channel, *message, callbackId, *frameId});
}

void ScriptChannels::answer(bool error, const std::string& result, const std::string& callbackId,
                            const std::string& frameId) {
  const auto it = pending_.find(callbackId);
  if (it == pending_.end() || it->second.frameId != frameId) return;
  const auto json = nlohmann::json{{"error", error}, {"result", result}}.dump();
  glib::GObjectPtr<JSCValue> value(jsc_value_new_from_json(replies_.get(), json.c_str()));
  webkit_script_message_reply_return_value(it->second.reply, value.get());
  webkit_script_message_reply_unref(it->second.reply);
  pending_.erase(it);
}

void ScriptChannels::forgetPending() {
  for (auto& [id, pending] : pending_) webkit_script_message_reply_unref(pending.reply);
  pending_.clear();
}

}  // namespace quill::plugin::webkit
