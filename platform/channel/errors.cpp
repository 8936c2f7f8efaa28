/*
 * Builds the what() texts of the channel exceptions, while PlatformException and DecodeError also
 * keep their parts for callers to read.
 */
#include "platform/channel/errors.h"

#include "platform/channel/json.h"

namespace quill::channel {
namespace {

// Code io with no message and details [1, 2] gives PlatformException(io, null, [1,2]); null
// details leave out the last part.
std::string describePlatformError(const std::string& code, const std::optional<std::string>& message,
                                  const Value& details) {
  std::string text = "PlatformException(" + code + ", " + message.value_or("null");
  if (!details.isNull()) text += ", " + toJson(details).dump();
  return text + ")";
}

}  // namespace

// The base class is initialised before the members, so the text is built while the parameters are
// still whole; only then are they moved from.
PlatformException::PlatformException(std::string code, std::optional<std::string> message,
                                     Value details)
    : std::runtime_error(describePlatformError(code, message, details)),
      code_(std::move(code)),
      message_(std::move(message)),
      details_(std::move(details)) {}

MissingPluginException::MissingPluginException(const std::string& channel,
                                               const std::string& method)
    : std::runtime_error("MissingPluginException(No implementation found for method " + method +
                         " on channel " + channel + ")") {}

DecodeError::DecodeError(const std::string& what, std::size_t offset)
    : std::runtime_error(what + " at byte " + std::to_string(offset)), offset_(offset) {}

}  // namespace quill::channel
