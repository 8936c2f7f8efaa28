#pragma once

namespace quill::log {

// One step of the program's start-up, as a debug line (G_MESSAGES_DEBUG=Quill) that gives the time
// on the monotonic clock, so that the start-up bench can set each step beside its own launch time.
void markStartup(const char* step);

}  // namespace quill::log
