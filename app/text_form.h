#pragma once

#include <string>

#include "platform/channel/value.h"

namespace quill::app {

// A channel value as the console shows it: a string as itself, null as "null", numbers in their
// shortest exact form (a whole double keeps ".0"), lists as [a, b] and maps as {key: value}.
std::string textForm(const channel::Value& value);

}  // namespace quill::app
