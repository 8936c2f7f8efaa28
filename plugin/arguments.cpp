/*
 * Checks the shape of one call's argument and hands out its parts as C++ values. The item readers
 * go through at(), which goes through list(), so a value that is not a list is refused before an
 * index is looked at. A mismatch ends in fail(), which throws, so a reader that returns has found
 * a kind it accepts.
 */
#include "plugin/arguments.h"

#include "platform/channel/errors.h"

namespace quill::plugin {

void Arguments::fail(const std::string& what) const {
  throw channel::PlatformException("bad-arguments", "\"" + method_ + "\": " + what);
}

std::string Arguments::string() const {
  if (const auto* s = value_.getIf<std::string>()) return *s;
  fail(std::string("expected a string, got ") + std::string(channel::kindName(value_)));
}

const channel::List& Arguments::list(int count) const {
  const auto* list = value_.getIf<channel::List>();
  if (!list) fail("expected a list, got " + std::string(channel::kindName(value_)));
  // A negative count skips this check, and so never reaches the cast, which would turn it into a
  // huge size.
  if (count >= 0 && list->size() != static_cast<std::size_t>(count))
    fail("expected " + std::to_string(count) + " items, got " + std::to_string(list->size()));
  return *list;
}

const channel::Value& Arguments::at(int index) const {
  const auto& items = list(-1);
  if (index < 0 || static_cast<std::size_t>(index) >= items.size())
    fail("item " + std::to_string(index) + " is missing");
  return items[index];
}

// A double is refused even when it is whole: 3.0 does not pass for 3.
std::int64_t Arguments::integerAt(int index) const {
  const auto& v = at(index);
  if (const auto* i = v.getIf<std::int64_t>()) return *i;
  fail("item " + std::to_string(index) + " must be an int, got " +
       std::string(channel::kindName(v)));
}

double Arguments::doubleAt(int index) const {
  const auto& v = at(index);
  if (const auto* d = v.getIf<double>()) return *d;
  // An integer 3 gives 3.0; beyond 2^53 the nearest double may differ from the integer.
  if (const auto* i = v.getIf<std::int64_t>()) return static_cast<double>(*i);
  fail("item " + std::to_string(index) + " must be a number, got " +
       std::string(channel::kindName(v)));
}

bool Arguments::booleanAt(int index) const {
  const auto& v = at(index);
  if (const auto* b = v.getIf<bool>()) return *b;
  fail("item " + std::to_string(index) + " must be a bool, got " +
       std::string(channel::kindName(v)));
}

std::string Arguments::stringAt(int index) const {
  const auto& v = at(index);
  if (const auto* s = v.getIf<std::string>()) return *s;
  fail("item " + std::to_string(index) + " must be a string, got " +
       std::string(channel::kindName(v)));
}

// One wrong item fails the whole read: for ["a", 1] the error names item 1.
std::vector<std::string> Arguments::strings() const {
  const auto& items = list(-1);
  std::vector<std::string> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out.push_back(stringAt(static_cast<int>(i)));
  return out;
}

}  // namespace quill::plugin
