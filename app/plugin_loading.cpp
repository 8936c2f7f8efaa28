/*
 * Lets three events compete to run the load function: the first draw, the timer started by
 * windowShowing, and a failed set-up. The draw handler defers to an idle, the other two load
 * directly, and loaded_ settles which came first.
 */
#include "app/plugin_loading.h"

#include <gdkmm/display.h>
#include <glibmm/main.h>

#include "platform/log/log.h"

namespace quill::app {

PluginLoading::PluginLoading(Gtk::Window& window, std::function<void()> load)
    : load_(std::move(load)) {
  drawn_ = window.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>&) {
        drawn_.disconnect();
        bound_.cancel();
        Glib::signal_idle().connect_once([this] {
          // The frame goes to the display before the loop is held up by the load.
          Gdk::Display::get_default()->flush();
          loadOnce();
        });
        return false;
      },
      true);
}

void PluginLoading::windowShowing() {
  // A disconnected drawn_ means that the first frame has already come, so no timer is needed.
  if (loaded_ || !drawn_.connected()) return;
  bound_ = async::Timer::start(kFirstFrameBound, [this] {
    loadAnyway("the window has not drawn its first frame within " +
               std::to_string(kFirstFrameBound.count() / 1000) + " s of being shown");
  });
}

void PluginLoading::windowSetUpFailed(const std::string& why) {
  loadAnyway("the window's set-up failed: " + why);
}

void PluginLoading::loadAnyway(const std::string& why) {
  if (loaded_) return;
  log::message("Loading the web view now, as " + why);
  drawn_.disconnect();
  bound_.cancel();
  loadOnce();
}

void PluginLoading::loadOnce() {
  if (loaded_) return;
  // Set before the call, so that a nested call during load_ returns at once.
  loaded_ = true;
  load_();
}

}  // namespace quill::app
