#include "plugin/webkit/console_hook.h"

#include <variant>

#include "platform/glib/handles.h"
#include "plugin/webkit/stack_frame.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kHandler = "quillConsole";

// Each message is passed on as a protocol::page::ConsoleEntry: [text, level, the caller's stack]
// or, for an uncaught error, [text, level, source, line]; the program reads the place from the
// stack's first frame, captured above the console function itself: the cheapest way to where the
// page logged.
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
    // A batch the program cannot read is refused: the page hears nothing of it.
    try {
      handler.postMessage(JSON.stringify({page: String(location.href), messages: sent}))
          .catch(() => {});
    } catch (e) {}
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
    : logged_(std::move(logged)),
      script_(content, kHandler, nullptr, kHook,
              PageScript::Received<protocol::page::ConsoleBatch>(
                  [this](const protocol::page::ConsoleBatch& batch, WebKitScriptMessageReply*) {
                    received(batch);
                  })) {}

// A message whose caller's frame has no place in a script is placed on the page, at line 0.
void ConsoleHook::received(const protocol::page::ConsoleBatch& batch) {
  using Entry = protocol::page::ConsoleEntry;
  for (const auto& m : batch.messages) {
    ConsoleMessage message{m.text, m.level, batch.page, 0};
    if (const auto* logged = std::get_if<Entry::Logged>(&m.from)) {
      if (const auto at = frameLocation(logged->callerFrame)) {
        message.source = at->source;
        message.line = at->line;
      }
    } else {
      const auto& thrown = std::get<Entry::Thrown>(m.from);
      message.source = thrown.source;
      message.line = thrown.line;
    }
    logged_(message);
  }
}

}  // namespace quill::plugin::webkit
