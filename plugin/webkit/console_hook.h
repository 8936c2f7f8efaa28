#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/glib/handles.h"
#include "platform/protocol/page_messages.h"
#include "plugin/browser.h"
#include "plugin/webkit/page_script.h"

namespace quill::plugin::webkit {

// The page's console messages and uncaught errors, in every frame. The engine keeps its console to
// the web process, so a script at the start of each document passes on what the page's scripts log,
// with the place they logged it from.
class ConsoleHook {
 public:
  using Logged = std::function<void(const ConsoleMessage& message)>;
  ConsoleHook(WebKitUserContentManager* content, Logged logged);
  ConsoleHook(const ConsoleHook&) = delete;
  ConsoleHook& operator=(const ConsoleHook&) = delete;

 private:
  void received(const protocol::page::ConsoleBatch& batch);

  Logged logged_;
  PageScript script_;
};

}  // namespace quill::plugin::webkit
