/*
 * Maps channel values to JSON and back by recursing through arrays and objects, and prints values
 * as JSON text. A round trip can lose detail, since a JSON object holds each key once while a Map
 * is filled by appending.
 */
#include "platform/channel/json.h"

#include <ostream>

namespace quill::channel {

Value fromJson(const nlohmann::ordered_json& json) {
  using Kind = nlohmann::ordered_json::value_t;
  switch (json.type()) {
    case Kind::null:
      return {};
    case Kind::boolean:
      return json.get<bool>();
    case Kind::number_integer:
      return json.get<std::int64_t>();
    case Kind::number_unsigned: {
      const auto u = json.get<std::uint64_t>();
      // The parser stores non-negative integers as unsigned, so a plain 5 arrives here too. Values
      // up to 9223372036854775807 fit; one more would turn negative in the cast, so it throws.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        throw std::out_of_range("integer " + std::to_string(u) + " does not fit in 64 bits");
      return static_cast<std::int64_t>(u);
    }
    case Kind::number_float:
      return json.get<double>();
    case Kind::string:
      return json.get<std::string>();
    case Kind::array: {
      List list;
      list.reserve(json.size());
      for (const auto& item : json) list.push_back(fromJson(item));
      return list;
    }
    case Kind::object: {
      Map map;
      map.reserve(json.size());
      for (const auto& [key, item] : json.items()) map.push_back({key, fromJson(item)});
      return map;
    }
    // Reached by kinds that JSON text cannot express, such as the library's binary values.
    default:
      throw std::invalid_argument(std::string("JSON ") + json.type_name() +
                                  " has no channel value");
  }
}

nlohmann::ordered_json toJson(const Value& value) {
  return std::visit(
      [](const auto& v) -> nlohmann::ordered_json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, List>) {
          auto array = nlohmann::ordered_json::array();
          for (const auto& item : v) array.push_back(toJson(item));
          return array;
        } else if constexpr (std::is_same_v<T, Map>) {
          auto object = nlohmann::ordered_json::object();
          // Assignment by key means a repeated key keeps its first place and its last value: a=1,
          // b=2, a=3 becomes {"a":3,"b":2}.
          for (const auto& e : v) object[e.key] = toJson(e.value);
          return object;
        } else {
          // The remaining alternatives, such as bool, integer, double and string, convert
          // directly.
          return v;
        }
      },
      value.variant());
}

// GoogleTest finds this by argument-dependent lookup and uses it to show values in failed
// assertions.
void PrintTo(const Value& v, std::ostream* os) { *os << toJson(v).dump(); }

}  // namespace quill::channel
