#pragma once

#include <nlohmann/json.hpp>

#include "platform/channel/value.h"

namespace quill::channel {

// JSON integers become ints, other numbers doubles; objects become maps in their order.
Value fromJson(const nlohmann::ordered_json& json);
nlohmann::ordered_json toJson(const Value& value);

}  // namespace quill::channel
