#include "plugin/webkit/console_hook.h"

#include <nlohmann/json.hpp>

#include "plugin/glib/handles.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kHandler = "quillConsole";

// The third line of a stack taken inside `where` is the caller of console.*: "name@url:line:col".
constexpr const char* kHook = R"js((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.quillConsole;
  if (!handler) return;
  const where = () => {
    const caller = (new Error().stack || '').split('\n')[2] || '';
    const m = /^(?:[^@]*@)?(.+):(\d+):\d+$/.exec(caller);
    return m ? {source: m[1], line: Number(m[2])} : {source: String(location.href), line: 0};
  };
  const show = value => {
    if (typeof value === 'string') return value;
    if (value instanceof Error) return String(value);
    try {
      const json = JSON.stringify(value);
      return json === undefined ? String(value) : json;
    } catch (e) {
      return String(value);
    }
  };
  // Messages cross to the program in batches, in order: one crossing per message would keep a
  // page that logs in a loop busy for seconds. A batch goes when the page's script yields, when it
  // is full, and when the page goes away.
  let batch = [];
  const flush = () => {
    if (batch.length === 0) return;
    const sent = batch;
    batch = [];
    try { handler.postMessage(sent); } catch (e) {}
  };
  const post = m => {
    if (batch.push(m) === 1) queueMicrotask(flush);
    if (batch.length >= 1000) flush();
  };
  window.addEventListener('pagehide', flush);
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    console[level] = function(...args) {
      post(Object.assign({message: args.map(show).join(' '), level}, where()));
      return original.apply(this, args);
    };
  }
  window.addEventListener('error', e => post({
    message: String(e.message), level: 'error', source: String(e.filename || ''),
    line: Number(e.lineno) || 0
  }));
  window.addEventListener('unhandledrejection', e => post({
    message: 'Unhandled promise rejection: ' + show(e.reason), level: 'error',
    source: String(location.href), line: 0
  }));
})();)js";

}  // namespace

ConsoleHook::ConsoleHook(WebKitUserContentManager* content, Logged logged)
    : content_(content),
      logged_(std::move(logged)),
      // The handler with replies is the one whose signal carries the value itself; the reply is
      // left to the engine, which answers undefined.
      received_(content_, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                G_CALLBACK(onMessage), this) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler,
                                                                         nullptr);
  script_ = webkit_user_script_new(kHook, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script_);
}

ConsoleHook::~ConsoleHook() {
  webkit_user_content_manager_remove_script(content_, script_);
  webkit_user_script_unref(script_);
}

// A batch of messages, in the order they were logged.
gboolean ConsoleHook::onMessage(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply*, gpointer data) {
  auto* self = static_cast<ConsoleHook*>(data);
  glib::GCharPtr json(jsc_value_to_json(value, 0));
  const auto batch = nlohmann::json::parse(json ? json.get() : "null", nullptr, false);
  if (!batch.is_array()) return TRUE;
  for (const auto& m : batch) {
    if (!m.is_object()) continue;
    auto text = [&](const char* key) {
      return m.contains(key) && m[key].is_string() ? m[key].get<std::string>() : std::string();
    };
    const std::int64_t line =
        m.contains("line") && m["line"].is_number() ? m["line"].get<std::int64_t>() : 0;
    self->logged_({text("message"), text("level"), text("source"), line});
  }
  return TRUE;
}

}  // namespace quill::plugin::webkit
