#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/channel/errors.h"
#include "platform/glib/handles.h"
#include "platform/protocol/page_messages.h"
#include "plugin/webkit/user_script.h"

namespace quill::plugin::webkit {

// A script of ours that runs at the start of every document, in every frame, and the script
// message handler `handler` it posts to, both in the script world `world` (the page's own where it
// is null), for as long as this lives. Each post is one JSON text that Format reads
// (protocol/page_messages.h) and goes to `received` with its reply, which `received` may keep to
// answer later (else the engine answers undefined). A post that Format does not read is logged,
// answered with the error and dropped.
class PageScript {
 public:
  template <class Format>
  using Received = std::function<void(Format message, WebKitScriptMessageReply* reply)>;

  template <class Format>
  PageScript(WebKitUserContentManager* content, const char* handler, const char* world,
             const std::string& source, Received<Format> received)
      : PageScript(content, handler, world, source,
                   [handler, received = std::move(received)](std::string_view text,
                                                             WebKitScriptMessageReply* reply) {
                     std::optional<Format> message;
                     try {
                       message = protocol::page::read<Format>(handler, text);
                     } catch (const channel::PlatformException& e) {
                       drop(e, reply);
                       return;
                     }
                     received(std::move(*message), reply);
                   }) {}
  PageScript(const PageScript&) = delete;
  PageScript& operator=(const PageScript&) = delete;
  ~PageScript();

 private:
  using Deliver = std::function<void(std::string_view text, WebKitScriptMessageReply* reply)>;

  PageScript(WebKitUserContentManager* content, const char* handler, const char* world,
             const std::string& source, Deliver deliver);
  static gboolean onMessage(WebKitUserContentManager*, JSCValue* value,
                            WebKitScriptMessageReply* reply, gpointer self);
  static void drop(const channel::PlatformException& why, WebKitScriptMessageReply* reply);

  WebKitUserContentManager* content_;  // outlives this
  const char* handler_;
  const char* world_;
  Deliver deliver_;
  glib::SignalConnection received_;
  UserScript script_;
};

}  // namespace quill::plugin::webkit
