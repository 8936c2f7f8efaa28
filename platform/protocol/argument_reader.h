#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel/value.h"
#include "platform/protocol/error_code.h"

namespace quill::protocol {

// Reads a call's argument (or a reply) in the shape its message expects. At the first value of any
// other shape it throws a channel::PlatformException with code "bad-arguments" and a message that
// names the method and what was wrong: `"setSize": item 0 must be a number, not string`.
class ArgumentReader {
 public:
  ArgumentReader(std::string_view method, const channel::Value& value)
      : method_(method), value_(value) {}

  // A reader of `value`, a part of this one's, whose errors say which part first:
  // `"visitAllCookies": the cookie "sid" of "a.example": the entry "path" is missing`.
  ArgumentReader part(std::string what, const channel::Value& value) const;

  const channel::Value& value() const { return value_; }

  const std::string& string() const;                   // a bare string
  bool boolean() const;                                // a bare bool
  const channel::List& list() const;                   // a list of any length
  const channel::List& list(std::size_t count) const;  // a list of exactly `count` items
  std::int64_t integerAt(std::size_t index) const;
  double numberAt(std::size_t index) const;  // an integer is taken as a double too
  bool booleanAt(std::size_t index) const;
  const std::string& stringAt(std::size_t index) const;
  std::vector<std::string> strings() const;  // a list of strings of any length

  const channel::Map& map() const;
  const std::string& stringEntry(const char* key) const;
  std::int64_t integerEntry(const char* key) const;
  std::optional<std::int64_t> integerOrNullEntry(const char* key) const;
  bool booleanEntry(const char* key) const;

  [[noreturn]] void fail(const std::string& what) const;

 private:
  const channel::Value& at(std::size_t index) const;
  const channel::Value& entry(const char* key) const;

  std::string_view method_;
  std::string within_;  // "" for the whole argument, else what part of it this reads, with ": "
  const channel::Value& value_;
};

}  // namespace quill::protocol
