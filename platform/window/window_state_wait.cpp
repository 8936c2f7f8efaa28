#include "platform/window/window_state_wait.h"

#include <memory>

namespace quill::window {
namespace {

// One wait: the first of the signal and the bound completes it and stops the other.
struct Wait {
  async::Completer<void> done;
  sigc::connection signal;
  async::Timer bound;

  void finish() {
    if (done.isCompleted()) return;
    signal.disconnect();
    bound.cancel();
    done.complete();
  }
};

}  // namespace

async::Future<void> requestAndAwaitSignal(
    const std::function<void()>& request,
    const std::function<sigc::connection(std::function<void()> fired)>& connect,
    std::chrono::milliseconds bound) {
  auto wait = std::make_shared<Wait>();
  // Connected before the request: on X11 an unmapped window's change is reported right away.
  std::weak_ptr<Wait> weak = wait;
  wait->signal = connect([weak] {
    if (auto w = weak.lock()) w->finish();
  });
  try {
    request();
  } catch (...) {
    wait->signal.disconnect();
    return async::Future<void>::error(std::current_exception());
  }
  wait->bound = async::Timer::start(bound, [wait] { wait->finish(); });
  return wait->done.future();
}

async::Future<void> requestStateChange(Gtk::Window& window, const std::function<void()>& request,
                                       std::function<bool(Gdk::WindowState)> reached,
                                       std::chrono::milliseconds bound) {
  return requestAndAwaitSignal(
      request,
      [&window, reached = std::move(reached)](std::function<void()> fired) {
        return window.signal_window_state_event().connect(
            [reached, fired](GdkEventWindowState* e) {
              if (reached(static_cast<Gdk::WindowState>(e->new_window_state))) fired();
              return false;
            },
            false);
      },
      bound);
}

}  // namespace quill::window
