#pragma once

#include <gtkmm/window.h>

#include <chrono>
#include <functional>

#include "platform/async/future.h"

namespace quill::window {

// How long a step waits for the window system to confirm a change. A window manager may ignore a
// request; the set-up then goes on rather than hang.
inline constexpr std::chrono::milliseconds kStateChangeBound{2000};

// Runs `request`, then completes once the window reports a state for which `reached` holds, or once
// `bound` has passed without that. A request that throws fails the future.
async::Future<void> requestStateChange(Gtk::Window& window, const std::function<void()>& request,
                                       std::function<bool(Gdk::WindowState)> reached,
                                       std::chrono::milliseconds bound = kStateChangeBound);

// Runs `request`, then completes at the window's next `event` signal (map-event, focus-in-event…)
// or once `bound` has passed.
async::Future<void> requestAndAwaitSignal(
    const std::function<void()>& request,
    const std::function<sigc::connection(std::function<void()> fired)>& connect,
    std::chrono::milliseconds bound = kStateChangeBound);

}  // namespace quill::window
