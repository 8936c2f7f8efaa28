#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace quill::channel {

struct Value;
struct MapEntry;
using List = std::vector<Value>;
// Keeps the order in which entries were written, as the wire does.
using Map = std::vector<MapEntry>;

// Exactly the kinds the protocol carries.
using ValueVariant = std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Map>;

struct Value : ValueVariant {
  using ValueVariant::ValueVariant;
  using ValueVariant::operator=;
  Value() = default;
  Value(int v);
  Value(const char* v);

  bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(*this);
  }
  template <class T>
  const T* getIf() const {
    return std::get_if<T>(this);
  }
  const ValueVariant& variant() const { return *this; }
};

struct MapEntry {
  std::string key;
  Value value;
  bool operator==(const MapEntry&) const = default;
};

// Defined once MapEntry is complete: constructing the variant needs every alternative complete.
inline Value::Value(int v) : ValueVariant(std::int64_t{v}) {}
inline Value::Value(const char* v) : ValueVariant(std::string(v)) {}

inline bool operator==(const Value& a, const Value& b) { return a.variant() == b.variant(); }

// The first entry with that key, or nullptr.
inline const Value* find(const Map& map, std::string_view key) {
  for (const auto& entry : map)
    if (entry.key == key) return &entry.value;
  return nullptr;
}

// The name of a value's kind, for error messages: "null", "bool", "int", "double", "string",
// "list" or "map".
std::string_view kindName(const Value& v);

// Prints the value as JSON (for test failures and logs).
void PrintTo(const Value& v, std::ostream* os);

}  // namespace quill::channel
