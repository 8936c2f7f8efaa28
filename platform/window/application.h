#pragma once

#include <functional>

namespace quill::window {

struct ApplicationInfo {
  const char* id;       // the application id, also the window class and the theme's icon name
  const char* name;     // the name the user sees
  const char* version;  // what --version shows after the name
  const char* summary;  // the line under the usage in --help, marked with N_() and translated there
};

// Exit status of a command line the program does not take.
constexpr int kUsageError = 2;

// Runs the program as a GTK application and returns its exit status. The command line is read
// before anything opens the display: --help and --version answer and end; an unknown option or an
// argument ends with a one-line error and kUsageError. Otherwise a first start makes GTK ready,
// gives windows the theme's icon of that id, calls `start` and runs until its window is closed; a
// second start asks the first one to bring its window to the front, and ends.
int runApplication(const ApplicationInfo& info, int argc, char** argv,
                   const std::function<void()>& start);

}  // namespace quill::window
