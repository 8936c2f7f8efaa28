#pragma once

#include <jsc/jsc.h>

#include "platform/channel/value.h"

namespace quill::plugin::webkit {

// A script's result as a channel value, the way JSON carries it: 3 is an int and 2.5 a double,
// arrays are lists and objects maps; undefined, functions and symbols are null. A value JSON cannot
// carry (a cycle, a BigInt) throws with the engine's message.
channel::Value toChannelValue(JSCValue* value);

}  // namespace quill::plugin::webkit
