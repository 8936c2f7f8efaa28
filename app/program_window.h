#pragma once

#include "platform/window/window_options.h"

namespace quill::app {

// The options the program gives its one window: 400 × 700, centred, no title bar but its buttons,
// transparent behind the screen's own background, in the task bar.
window::WindowOptions programWindowOptions();

}  // namespace quill::app
