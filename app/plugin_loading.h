#pragma once

#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/async/loop.h"

namespace quill::app {

// When the web-view plug-in is registered: in an idle after the window's first frame, which needs
// none of the engine's libraries. The page must not wait for ever on a window that never draws,
// so it is registered anyway, with a line that says why, when the window's set-up failed or the
// window has not drawn within a bound of being shown. `load` runs once.
class PluginLoading {
 public:
  static constexpr std::chrono::milliseconds kFirstFrameBound{5000};

  PluginLoading(Gtk::Window& window, std::function<void()> load);
  PluginLoading(const PluginLoading&) = delete;
  PluginLoading& operator=(const PluginLoading&) = delete;

  // The window is being shown: its first frame is due within the bound.
  void windowShowing();
  void windowSetUpFailed(const std::string& why);

 private:
  void loadAnyway(const std::string& why);
  void loadOnce();

  std::function<void()> load_;
  sigc::connection drawn_;
  async::Timer bound_;
  bool loaded_ = false;
};

}  // namespace quill::app
