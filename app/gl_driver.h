#pragma once

namespace quill::app {

// Keeps the system's GL driver out of this process. Called first thing in main, while the process
// has one thread, since it sets environment variables for a moment.
void keepGlDriverOut();

}  // namespace quill::app
