/*
 * Checks a channel value's shape while reading it. The typed readers find their value directly,
 * through at() for list items or through entry() for map entries, then test its kind; a mismatch
 * ends in fail(), which throws. The reader keeps only a reference to the value, and the strings,
 * lists and maps it returns by reference lie inside that value, which must therefore outlive them.
 */
#include "platform/protocol/argument_reader.h"

#include "platform/channel/errors.h"

namespace quill::protocol {
namespace {

std::string kind(const channel::Value& v) { return std::string(channel::kindName(v)); }

std::string item(std::size_t index) { return "item " + std::to_string(index); }

std::string entryName(const char* key) { return "the entry \"" + std::string(key) + "\""; }

}  // namespace

// The prefix grows with each level: a cookie's reader made from a domain's reader names the
// domain, then the cookie. `value` is kept by reference, as in the constructor.
ArgumentReader ArgumentReader::part(std::string what, const channel::Value& value) const {
  ArgumentReader reader(method_, value);
  reader.within_ = within_ + what + ": ";
  return reader;
}

// Since this never returns, the readers can end with a call to it and need no return value for the
// failed case.
void ArgumentReader::fail(const std::string& what) const {
  throw failure(ErrorCode::BadArguments, "\"" + std::string(method_) + "\": " + within_ + what);
}

const std::string& ArgumentReader::string() const {
  if (const auto* s = value_.getIf<std::string>()) return *s;
  fail("the argument must be a string, not " + kind(value_));
}

bool ArgumentReader::boolean() const {
  if (const auto* b = value_.getIf<bool>()) return *b;
  fail("the argument must be a bool, not " + kind(value_));
}

const channel::List& ArgumentReader::list() const {
  if (const auto* l = value_.getIf<channel::List>()) return *l;
  fail("the argument must be a list, not " + kind(value_));
}

// Readers by index accept a longer list, so messages of fixed length call this first to refuse
// extra items.
const channel::List& ArgumentReader::list(std::size_t count) const {
  const auto& items = list();
  if (items.size() != count)
    fail("the argument must have " + std::to_string(count) + " items, not " +
         std::to_string(items.size()));
  return items;
}

const channel::Value& ArgumentReader::at(std::size_t index) const {
  const auto& items = list();
  // Indexes count from 0: in a list of 2 items, index 2 is the first one missing.
  if (index >= items.size()) fail(item(index) + " is missing");
  return items[index];
}

std::int64_t ArgumentReader::integerAt(std::size_t index) const {
  const auto& v = at(index);
  if (const auto* i = v.getIf<std::int64_t>()) return *i;
  fail(item(index) + " must be an integer, not " + kind(v));
}

double ArgumentReader::numberAt(std::size_t index) const {
  const auto& v = at(index);
  if (const auto* d = v.getIf<double>()) return *d;
  // A whole number may arrive as an integer, so 800 is read as 800.0. integerAt() does not convert
  // the other way: 800.0 is refused there.
  if (const auto* i = v.getIf<std::int64_t>()) return static_cast<double>(*i);
  fail(item(index) + " must be a number, not " + kind(v));
}

bool ArgumentReader::booleanAt(std::size_t index) const {
  const auto& v = at(index);
  if (const auto* b = v.getIf<bool>()) return *b;
  fail(item(index) + " must be a bool, not " + kind(v));
}

const std::string& ArgumentReader::stringAt(std::size_t index) const {
  const auto& v = at(index);
  if (const auto* s = v.getIf<std::string>()) return *s;
  fail(item(index) + " must be a string, not " + kind(v));
}

std::vector<std::string> ArgumentReader::strings() const {
  const auto& items = list();
  std::vector<std::string> out;
  out.reserve(items.size());
  // Going through stringAt() makes the error name the index of the first item that is not a
  // string.
  for (std::size_t i = 0; i < items.size(); ++i) out.push_back(stringAt(i));
  return out;
}

const channel::Map& ArgumentReader::map() const {
  if (const auto* m = value_.getIf<channel::Map>()) return *m;
  fail("the argument must be a map, not " + kind(value_));
}

const channel::Value& ArgumentReader::entry(const char* key) const {
  // find() gives the first entry with the key, so a later duplicate is ignored here. An argument
  // that is not a map fails in map() before the search.
  const channel::Value* found = channel::find(map(), key);
  if (!found) fail(entryName(key) + " is missing");
  return *found;
}

const std::string& ArgumentReader::stringEntry(const char* key) const {
  const auto& v = entry(key);
  if (const auto* s = v.getIf<std::string>()) return *s;
  fail(entryName(key) + " must be a string, not " + kind(v));
}

std::int64_t ArgumentReader::integerEntry(const char* key) const {
  const auto& v = entry(key);
  if (const auto* i = v.getIf<std::int64_t>()) return *i;
  fail(entryName(key) + " must be an integer, not " + kind(v));
}

std::optional<std::int64_t> ArgumentReader::integerOrNullEntry(const char* key) const {
  const auto& v = entry(key);
  // Null must be written out: if the key is absent, entry() has already thrown.
  if (v.isNull()) return std::nullopt;
  if (const auto* i = v.getIf<std::int64_t>()) return *i;
  fail(entryName(key) + " must be an integer or null, not " + kind(v));
}

bool ArgumentReader::booleanEntry(const char* key) const {
  const auto& v = entry(key);
  if (const auto* b = v.getIf<bool>()) return *b;
  fail(entryName(key) + " must be a bool, not " + kind(v));
}

}  // namespace quill::protocol
