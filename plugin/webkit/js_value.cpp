/*
 * Converts a script's result by way of JSON text, turning an engine exception into a C++ one.
 */
#include "plugin/webkit/js_value.h"

#include <stdexcept>
#include <string>

#include "platform/channel/json.h"
#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

channel::Value toChannelValue(JSCValue* value) {
  if (jsc_value_is_undefined(value) || jsc_value_is_null(value)) return {};
  JSCContext* context = jsc_value_get_context(value);
  glib::GCharPtr json(jsc_value_to_json(value, 0));
  if (JSCException* e = jsc_context_get_exception(context)) {
    // Copied before the clearing, which may free the exception; left uncleared, it would still be
    // found by the next conversion in this context.
    std::string message = jsc_exception_get_message(e);
    jsc_context_clear_exception(context);
    throw std::runtime_error("The result cannot be passed on: " + message);
  }
  if (!json) return {};
  return channel::fromJson(nlohmann::ordered_json::parse(json.get()));
}

}  // namespace quill::plugin::webkit
