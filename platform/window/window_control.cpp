#include "platform/window/window_control.h"

#include <gdk/gdkwayland.h>
#include <gdkmm/general.h>
#include <gdkmm/monitor.h>
#include <gdkmm/seat.h>
#include <giomm/application.h>

#include <vector>

#include "platform/log/startup_trace.h"
#include "platform/window/window_state_wait.h"
#include "platform/window/work_area.h"

namespace quill::window {
namespace {

// Runs `step` as a later event of the loop, as a call into the window system would complete.
async::Future<void> onLoop(std::function<void()> step) {
  async::Completer<void> done;
  async::Loop::event([done, step = std::move(step)]() mutable {
    try {
      step();
      done.complete();
    } catch (...) {
      done.completeError(std::current_exception());
    }
  });
  return done.future();
}

std::vector<Monitor> monitorsOf(const Glib::RefPtr<Gdk::Display>& display,
                                std::optional<std::size_t>& primary) {
  std::vector<Monitor> monitors;
  const auto primaryMonitor = display->get_primary_monitor();
  for (int i = 0; i < display->get_n_monitors(); ++i) {
    const auto monitor = display->get_monitor(i);
    Gdk::Rectangle geometry, workArea;
    monitor->get_geometry(geometry);
    monitor->get_workarea(workArea);
    if (monitor == primaryMonitor) primary = monitors.size();
    monitors.push_back(
        {{geometry.get_x(), geometry.get_y(), geometry.get_width(), geometry.get_height()},
         {workArea.get_x(), workArea.get_y(), workArea.get_width(), workArea.get_height()}});
  }
  return monitors;
}

}  // namespace

WindowControl& WindowControl::instance() {
  // Deliberately never destroyed: the window outlives everything that runs at exit.
  static WindowControl& control = *new WindowControl();
  return control;
}

WindowControl::WindowControl() : buttons_(window_) {
  window_.signal_draw().connect(
      [this](const Cairo::RefPtr<Cairo::Context>& cr) {
        if (!window_.get_app_paintable()) return false;
        if (!drawn_) log::markStartup("window first drawn");
        drawn_ = true;
        cr->save();
        cr->set_operator(Cairo::OPERATOR_SOURCE);
        Gdk::Cairo::set_source_rgba(cr, background_);
        cr->paint();
        cr->restore();
        return false;
      },
      false);
}

void WindowControl::setContent(Gtk::Widget& content) {
  if (auto* old = layers_.get_child()) static_cast<Gtk::Container&>(layers_).remove(*old);
  layers_.add(content);
}

async::Future<void> WindowControl::ensureInitialized() {
  if (initialized_) return async::Future<void>::value();
  return onLoop([this] {
    if (initialized_) return;
    // The visual is fixed once the window is realised, so it is chosen here, before any option.
    if (auto rgba = window_.get_screen()->get_rgba_visual()) {
      gtk_widget_set_visual(GTK_WIDGET(window_.gobj()), rgba->gobj());
    }
    layers_.add_overlay(buttons_);
    buttons_.hide();
    layers_.show();
    window_.add(layers_);
    // The application, held from its start, runs until its one window is closed.
    if (auto app = Gio::Application::get_default())
      window_.signal_hide().connect([app] { app->release(); });
    initialized_ = true;
  });
}

async::Future<void> WindowControl::readyToShow() {
  if (window_.get_realized()) return async::Future<void>::value();
  return onLoop([this] { gtk_widget_realize(GTK_WIDGET(window_.gobj())); });
}

Gdk::WindowState WindowControl::state() const {
  const auto gdkWindow = window_.get_window();
  return gdkWindow ? gdkWindow->get_state() : Gdk::WindowState(0);
}

async::Future<void> WindowControl::leaveState(Gdk::WindowState flag,
                                              std::function<void()> request) {
  if ((state() & flag) != flag) {
    // GTK keeps such a request for an unmapped window and applies it at the first map; asking to
    // leave the state clears it.
    if (!window_.get_mapped()) request();
    return async::Future<void>::value();
  }
  return requestStateChange(window_, request,
                            [flag](Gdk::WindowState s) { return (s & flag) != flag; });
}

void WindowControl::setTitleBarStyle(TitleBarStyle style, WindowButtons buttons) {
  const bool hidden = style == TitleBarStyle::Hidden;
  window_.set_decorated(!hidden);
  // Without a title bar the window draws its own buttons; with one, the window manager does.
  if (hidden && buttons == WindowButtons::Visible)
    buttons_.show();
  else
    buttons_.hide();
}

void WindowControl::centre() {
  const auto display = window_.get_display();
  // Wayland gives a client no say over where its window goes: the compositor places it.
  if (GDK_IS_WAYLAND_DISPLAY(display->gobj())) return;
  std::optional<geometry::PixelPoint> pointer;
  // A display without a seat, or a seat without a pointer, has no pointer to centre under.
  if (const auto seat = display->get_default_seat(); seat && seat->get_pointer()) {
    int x = 0, y = 0;
    gdk_device_get_position(seat->get_pointer()->gobj(), nullptr, &x, &y);
    pointer = geometry::PixelPoint{x, y};
  }
  std::optional<std::size_t> primary;
  const auto monitors = monitorsOf(display, primary);
  const auto area = workAreaUnderPointer(monitors, primary, pointer);
  if (!area) throw std::runtime_error("Cannot centre the window: the display has no monitor");
  int width = 0, height = 0;
  window_.get_size(width, height);
  const geometry::PixelPoint corner = centredIn(*area, width, height);
  window_.move(corner.x, corner.y);
}

async::Future<void> WindowControl::waitUntilReadyToShow(WindowOptions options,
                                                        ReadyCallback callback) {
  // Before the window is realised: GTK on Wayland lays out a window's client-side decoration (its
  // shadow's margins among it) when it realises the window, and keeps that layout afterwards.
  setTitleBarStyle(options.titleBarStyle, options.windowButtonVisibility);
  co_await readyToShow();
  co_await leaveState(Gdk::WINDOW_STATE_FULLSCREEN, [this] { window_.unfullscreen(); });
  co_await leaveState(Gdk::WINDOW_STATE_MAXIMIZED, [this] { window_.unmaximize(); });
  co_await leaveState(Gdk::WINDOW_STATE_ICONIFIED, [this] { window_.deiconify(); });
  window_.resize(options.width, options.height);
  if (options.center) centre();
  background_ = options.backgroundColor;
  window_.set_app_paintable(true);
  window_.queue_draw();
  window_.set_skip_taskbar_hint(options.skipTaskbar);
  // Not waited for: its own failures are reported as unhandled.
  callback();
}

async::Future<void> WindowControl::show() {
  if (window_.get_mapped() &&
      (state() & Gdk::WINDOW_STATE_ICONIFIED) != Gdk::WINDOW_STATE_ICONIFIED) {
    window_.present();
    return async::Future<void>::value();
  }
  return requestAndAwaitSignal([this] { window_.present(); },
                               [this](std::function<void()> fired) {
                                 return window_.signal_map_event().connect(
                                     [fired](GdkEventAny*) {
                                       fired();
                                       return false;
                                     },
                                     false);
                               });
}

async::Future<void> WindowControl::focus() {
  if (window_.has_toplevel_focus()) return async::Future<void>::value();
  return requestAndAwaitSignal(
      [this] {
        const auto gdkWindow = window_.get_window();
        if (!gdkWindow) throw std::runtime_error("Cannot focus the window: it is not shown");
        gdkWindow->focus(GDK_CURRENT_TIME);
      },
      [this](std::function<void()> fired) {
        return window_.signal_focus_in_event().connect(
            [fired](GdkEventFocus*) {
              fired();
              return false;
            },
            false);
      });
}

void WindowControl::bringToFront() {
  if (window_.get_visible()) window_.present();
}

}  // namespace quill::window
