#include "plugin/webkit/console_hook.h"

#include <nlohmann/json.hpp>

#include "platform/glib/handles.h"
#include "plugin/webkit/stack_frame.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kHandler = "quillConsole";

// Each message is passed on as [text, level, the caller's stack] or, for an uncaught error,
// [text, level, source, line]; the program reads the place from the stack's first frame, captured
// above the console function itself: the cheapest way to where the page logged.
constexpr const char* kHook = R"js((() => {
  const handler = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.quillConsole;
  if (!handler) return;
  const callerOf = fn => {
    const limit = Error.stackTraceLimit;
    Error.stackTraceLimit = 1;
    const frame = {};
    Error.captureStackTrace(frame, fn);
    Error.stackTraceLimit = limit;
    return String(frame.stack || '');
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
  // Messages cross to the program in batches, in order, as one JSON text: one crossing per
  // message, or a batch of objects for the engine to copy, would keep a page that logs in a loop
  // busy for seconds. A batch goes when the page's script yields, when it is full, and when the
  // page goes away.
  let batch = [];
  const flush = () => {
    if (batch.length === 0) return;
    const sent = batch;
    batch = [];
    try { handler.postMessage(JSON.stringify({page: String(location.href), messages: sent})); }
    catch (e) {}
  };
  const post = m => {
    if (batch.push(m) === 1) queueMicrotask(flush);
    if (batch.length >= 1000) flush();
  };
  window.addEventListener('pagehide', flush);
  for (const level of ['log', 'info', 'warn', 'error', 'debug']) {
    const original = console[level];
    const logged = function(...args) {
      post([args.map(show).join(' '), level, callerOf(logged)]);
      return original.apply(this, args);
    };
    console[level] = logged;
  }
  window.addEventListener('error', e => post([
    String(e.message), 'error', String(e.filename || ''), Number(e.lineno) || 0
  ]));
  window.addEventListener('unhandledrejection', e => post([
    'Unhandled promise rejection: ' + show(e.reason), 'error', String(location.href), 0
  ]));
})();)js";

}  // namespace

ConsoleHook::ConsoleHook(WebKitUserContentManager* content, Logged logged)
    : content_(content),
      logged_(std::move(logged)),
      // The handler with replies is the one whose signal carries the value itself; the reply is
      // left to the engine, which answers undefined.
      received_(content_, (std::string("script-message-with-reply-received::") + kHandler).c_str(),
                G_CALLBACK(onMessage), this),
      script_(content_, kHook) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandler,
                                                                         nullptr);
}

// A batch of messages, in the order they were logged. A message whose caller's frame has no place
// in a script is placed on the page, at line 0.
gboolean ConsoleHook::onMessage(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply*, gpointer data) {
  auto* self = static_cast<ConsoleHook*>(data);
  if (!jsc_value_is_string(value)) return TRUE;
  glib::GCharPtr text(jsc_value_to_string(value));
  const auto batch = nlohmann::json::parse(text ? text.get() : "", nullptr, false);
  if (!batch.is_object() || !batch.contains("messages") || !batch["messages"].is_array())
    return TRUE;
  const std::string page =
      batch.contains("page") && batch["page"].is_string() ? batch["page"].get<std::string>() : "";
  for (const auto& m : batch["messages"]) {
    if (!m.is_array() || m.size() < 3) continue;
    auto text = [&](std::size_t i) {
      return m[i].is_string() ? m[i].get<std::string>() : std::string();
    };
    ConsoleMessage message{text(0), text(1), page, 0};
    if (m.size() == 3) {
      if (const auto at = frameLocation(text(2))) {
        message.source = at->source;
        message.line = at->line;
      }
    } else {
      message.source = text(2);
      message.line = m[3].is_number_integer() ? m[3].get<std::int64_t>() : 0;
    }
    self->logged_(message);
  }
  return TRUE;
}

}  // namespace quill::plugin::webkit
