#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/channel/value.h"

namespace quill::plugin {

// Reads a call's argument in the shape its method expects; a value of any other shape throws a
// PlatformException with code "bad-arguments" that names the method and what was wrong.
class Arguments {
 public:
  Arguments(const std::string& method, const channel::Value& value)
      : method_(method), value_(value) {}

  std::string string() const;  // a bare string
  // A list of exactly `count` items (any count when count < 0).
  const channel::List& list(int count) const;
  std::int64_t integerAt(int index) const;
  double doubleAt(int index) const;  // an integer is taken as a double too
  bool booleanAt(int index) const;
  std::string stringAt(int index) const;
  std::vector<std::string> strings() const;  // a list of strings of any length

  [[noreturn]] void fail(const std::string& what) const;

 private:
  const channel::Value& at(int index) const;

  const std::string& method_;
  const channel::Value& value_;
};

}  // namespace quill::plugin
