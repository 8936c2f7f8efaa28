/*
 * Ties a script message handler to a C++ callback for the life of one object. A post arrives at
 * onMessage, which passes only strings to deliver_; that parses the text and calls the owner's
 * callback. A value that is no string, or a text that does not parse, ends in drop, which logs it
 * and answers the page with an error.
 */
#include "plugin/webkit/page_script.h"

#include "platform/log/log.h"
#include "platform/protocol/error_code.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit {

PageScript::PageScript(WebKitUserContentManager* content, const char* handler, const char* world,
                       const std::string& source, Deliver deliver)
    : content_(content),
      handler_(handler),
      world_(world),
      deliver_(std::move(deliver)),
      // The handler with replies is the one whose signal carries the value itself.
      received_(content_, (std::string("script-message-with-reply-received::") + handler).c_str(),
                G_CALLBACK(onMessage), this),
      script_(content_, source, world) {
  // Registered once the signal is connected, so no post arrives with nobody listening. The
  // destructor uses handler_ and world_ again, and both are bare pointers: the strings must
  // outlive this object.
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, handler_,
                                                                         world_);
}

PageScript::~PageScript() {
  if (world_)
    webkit_user_content_manager_unregister_script_message_handler_in_world(content_, handler_,
                                                                           world_);
  else
    webkit_user_content_manager_unregister_script_message_handler(content_, handler_);
}

gboolean PageScript::onMessage(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<PageScript*>(data);
  if (!jsc_value_is_string(value)) {
    drop(protocol::failure(
             protocol::ErrorCode::BadArguments,
             "\"" + std::string(self->handler_) + "\": the message must be a JSON text, a string"),
         reply);
    return TRUE;
  }
  glib::GCharPtr text(jsc_value_to_string(value));
  self->deliver_(text ? text.get() : "", reply);
  return TRUE;
}

// Static because the parsing lambda in the header calls it without an object. An exception without
// a message is reported by its code.
void PageScript::drop(const channel::PlatformException& why, WebKitScriptMessageReply* reply) {
  const auto what = why.message().value_or(why.code());
  log::message(text::escapeControlCharacters("Dropped a message of a page script: " + what));
  webkit_script_message_reply_return_error_message(reply, what.c_str());
}

}  // namespace quill::plugin::webkit
