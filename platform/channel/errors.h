#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/channel/value.h"

namespace quill::channel {

// An error reply from the other side of a channel: code, message and details as received.
class PlatformException : public std::runtime_error {
 public:
  PlatformException(std::string code, std::optional<std::string> message, Value details = {});

  const std::string& code() const { return code_; }
  const std::optional<std::string>& message() const { return message_; }
  const Value& details() const { return details_; }

 private:
  std::string code_;
  std::optional<std::string> message_;
  Value details_;
};

// A call on a channel that has no handler on the other side.
class MissingPluginException : public std::runtime_error {
 public:
  MissingPluginException(const std::string& channel, const std::string& method);
};

// Bytes that are not a valid message; says what is wrong and at which byte offset.
class DecodeError : public std::runtime_error {
 public:
  DecodeError(const std::string& what, std::size_t offset);
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

}  // namespace quill::channel
