#pragma once

#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <functional>

#include "platform/async/future.h"
#include "platform/window/window_buttons.h"
#include "platform/window/window_options.h"

namespace quill::window {

// The window-control facility: the program's one desktop window and the operations that set it up.
// Every operation is asynchronous; the steps that the window system carries out later (leaving full
// screen, unmaximising, restoring, mapping, focusing) complete when it reports them, or after a
// bounded wait.
class WindowControl {
 public:
  using ReadyCallback = std::function<async::Future<void>()>;

  // The process's instance, made at its first use. It lives until the process ends.
  static WindowControl& instance();

  // Tests make their own; the program uses instance().
  WindowControl();
  WindowControl(const WindowControl&) = delete;
  WindowControl& operator=(const WindowControl&) = delete;

  Gtk::Window& window() { return window_; }
  // Places the program's content in the window, beneath the window's own buttons.
  void setContent(Gtk::Widget& content);

  // Prepares the window: a visual that can be transparent, its layers, its place in the
  // application. Later calls do nothing more.
  async::Future<void> ensureInitialized();
  // Waits until the window is ready to be shown, applies the options in a fixed order, then calls
  // `callback` without waiting for it. The future completes once the callback has been called.
  async::Future<void> waitUntilReadyToShow(WindowOptions options, ReadyCallback callback);
  // Shows the window activated, restoring it first where it is minimised.
  async::Future<void> show();
  // Gives the window the keyboard focus.
  async::Future<void> focus();
  // Brings a shown window to the front (a second start of the program asks for it).
  void bringToFront();

 private:
  async::Future<void> readyToShow();
  async::Future<void> leaveState(Gdk::WindowState state, std::function<void()> request);
  void setTitleBarStyle(TitleBarStyle style, WindowButtons buttons);
  void centre();
  Gdk::WindowState state() const;

  Gtk::Window window_;
  Gtk::Overlay layers_;
  WindowButtonsBar buttons_;
  Gdk::RGBA background_;
  bool initialized_ = false;
  bool drawn_ = false;  // once, for the start-up trace
};

}  // namespace quill::window
