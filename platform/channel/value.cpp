/*
 * Turns a value's variant index into text.
 */
#include "platform/channel/value.h"

namespace quill::channel {

std::string_view kindName(const Value& v) {
  // Must follow the order of ValueVariant's alternatives: index 2 is std::int64_t.
  static constexpr std::string_view names[] = {"null", "bool", "int", "double",
                                               "string", "list", "map"};
  return names[v.index()];
}

}  // namespace quill::channel
