/*
 * Fills a new WindowOptions on each call and returns it by value, so a caller may change its copy
 * without affecting others.
 */
#include "app/program_window.h"

namespace quill::app {

window::WindowOptions programWindowOptions() {
  window::WindowOptions options;
  options.width = 400;
  options.height = 700;
  options.center = true;
  options.backgroundColor = Gdk::RGBA("rgba(0,0,0,0)");
  options.skipTaskbar = false;
  options.titleBarStyle = window::TitleBarStyle::Hidden;
  options.windowButtonVisibility = window::WindowButtons::Visible;
  return options;
}

}  // namespace quill::app
