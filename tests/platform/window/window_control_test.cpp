#include "platform/window/window_control.h"

#include <gdkmm/monitor.h>
#include <gdkmm/seat.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/main.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/program_window.h"
#include "platform/async/virtual_time.h"

namespace quill::window {
namespace {

// Runs the real loop until `done` holds; the limit only keeps a broken case from hanging.
bool pumpUntil(const std::function<bool()>& done) {
  const gint64 limit = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < limit) {
    g_main_context_iteration(nullptr, FALSE);
    async::Loop::drainMicrotasks();
    g_usleep(1000);
  }
  return done();
}

// Lets the X server answer everything asked so far, then handles what it sent.
void settle() {
  gdk_display_sync(gdk_display_get_default());
  async::runLoopUntilIdle();
}

// The last monitor: the second one on the two-monitor server.
Gdk::Rectangle lastMonitorWorkArea() {
  const auto display = Gdk::Display::get_default();
  Gdk::Rectangle area;
  display->get_monitor(display->get_n_monitors() - 1)->get_workarea(area);
  return area;
}

void movePointerTo(int x, int y) {
  const auto display = Gdk::Display::get_default();
  auto* pointer = display->get_default_seat()->get_pointer()->gobj();
  gdk_device_warp(pointer, gdk_screen_get_default(), x, y);
  ASSERT_TRUE(pumpUntil([&] {
    int px = -1, py = -1;
    gdk_device_get_position(pointer, nullptr, &px, &py);
    return px == x && py == y;
  }));
}

// One start of the window: what happened, in order, up to the callback, and what it found then.
struct StartRecord {
  std::vector<std::string> log;
  bool visibleAtCallback = true;
  int widthAtCallback = 0, heightAtCallback = 0;
  Gdk::WindowState stateAtCallback{};
  bool shownAndFocused = false;
};

// The program's ready callback, noting what it finds before it shows and focuses the window.
async::Future<void> showAndFocus(WindowControl& control, StartRecord& run) {
  run.log.push_back("callback");
  auto& w = control.window();
  run.visibleAtCallback = w.get_visible();
  w.get_size(run.widthAtCallback, run.heightAtCallback);
  run.stateAtCallback = w.get_window()->get_state();
  co_await control.show();
  co_await control.focus();
  run.shownAndFocused = true;
}

class WindowControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Gtk::Main::init_gtkmm_internals(); }

  void SetUp() override {
    if (const char* n = std::getenv("QUILL_TEST_MONITORS")) {
      ASSERT_EQ(Gdk::Display::get_default()->get_n_monitors(), std::atoi(n));
    }
    const auto area = lastMonitorWorkArea();
    movePointerTo(area.get_x() + area.get_width() / 2 + 17, area.get_y() + area.get_height() / 3);
    content_.show();
    control_.setContent(content_);
    ASSERT_TRUE(initialise());
  }

  bool initialise() {
    auto f = control_.ensureInitialized();
    return pumpUntil([&] { return f.isComplete(); }) && !f.hasError();
  }

  void watch(StartRecord& run) {
    auto& w = control_.window();
    w.property_decorated().signal_changed().connect([&] { run.log.push_back("decorated"); });
    w.property_app_paintable().signal_changed().connect([&] { run.log.push_back("paintable"); });
    w.property_skip_taskbar_hint().signal_changed().connect([&] { run.log.push_back("taskbar"); });
  }

  // The program's start: set-up with a ready callback that shows, then focuses.
  StartRecord start() {
    StartRecord run;
    watch(run);
    // As the program starts it: the task-bar entry is asked for, so make its absence visible.
    control_.window().set_skip_taskbar_hint(true);
    run.log.clear();
    auto setUp = control_.waitUntilReadyToShow(app::programWindowOptions(),
                                               [&] { return showAndFocus(control_, run); });
    EXPECT_TRUE(pumpUntil([&] { return run.shownAndFocused; }));
    EXPECT_FALSE(setUp.hasError());
    return run;
  }

  // Where the X server has the window once it is on screen.
  void expectCentredOnLastMonitor() {
    const auto area = lastMonitorWorkArea();
    const int left = area.get_x() + (area.get_width() - 400) / 2;
    const int top = area.get_y() + (area.get_height() - 700) / 2;
    auto gdkWindow = control_.window().get_window();
    int x = 0, y = 0;
    EXPECT_TRUE(pumpUntil([&] {
      gdkWindow->get_origin(x, y);
      return x == left && y == top && gdkWindow->get_width() == 400 &&
             gdkWindow->get_height() == 700;
    })) << "at "
        << x << "," << y << " size " << gdkWindow->get_width() << "x" << gdkWindow->get_height()
        << ", expected " << left << "," << top;
  }

  Gtk::Label content_{"content"};
  WindowControl control_;
};

TEST_F(WindowControlTest, AppliesTheOptionsInOrderThenShowsAndFocusesTheWindowCentred) {
  const StartRecord run = start();
  EXPECT_EQ(run.log, (std::vector<std::string>{"decorated", "paintable", "taskbar", "callback"}));
  EXPECT_FALSE(run.visibleAtCallback);
  EXPECT_EQ(run.widthAtCallback, 400);
  EXPECT_EQ(run.heightAtCallback, 700);

  auto& w = control_.window();
  EXPECT_FALSE(w.get_decorated());
  EXPECT_FALSE(w.get_skip_taskbar_hint());
  EXPECT_TRUE(w.get_app_paintable());
  EXPECT_EQ(w.get_visual(), w.get_screen()->get_rgba_visual());
  EXPECT_TRUE(w.get_mapped());
  EXPECT_TRUE(w.has_toplevel_focus());
  expectCentredOnLastMonitor();
}

TEST_F(WindowControlTest, TheFloatingButtonsSitInTheTopRightCorner) {
  start();
  auto* layers = dynamic_cast<Gtk::Overlay*>(control_.window().get_child());
  ASSERT_NE(layers, nullptr);
  Gtk::Widget* bar = nullptr;
  for (auto* child : layers->get_children())
    if (child != &content_) bar = child;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(pumpUntil([&] { return layers->get_allocation().get_width() == 400; }));
  const auto a = bar->get_allocation();
  int x = 0, y = 0;
  ASSERT_TRUE(bar->translate_coordinates(control_.window(), 0, 0, x, y));
  EXPECT_TRUE(bar->get_visible());
  // Within a small margin of the corner.
  EXPECT_GE(x + a.get_width(), 390);
  EXPECT_LE(x + a.get_width(), 400);
  EXPECT_LE(y, 10);
  EXPECT_LT(a.get_width(), 200);
  EXPECT_LT(a.get_height(), 40);
}

// What assistive technologies are told of the floating buttons: role and name of each, in order.
std::vector<std::string> buttonsSaid(Gtk::Window& window) {
  std::vector<std::string> said;
  std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
    if (auto* button = dynamic_cast<Gtk::Button*>(&widget)) {
      AtkObject* object = gtk_widget_get_accessible(GTK_WIDGET(button->gobj()));
      said.push_back(std::string(atk_role_get_name(atk_object_get_role(object))) + " " +
                     atk_object_get_name(object) + " (tooltip " + button->get_tooltip_text() + ")");
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
      for (auto* child : container->get_children()) visit(*child);
  };
  visit(window);
  return said;
}

// A facility of its own, beside the fixture's: its content shown, and initialised.
bool initialiseWith(WindowControl& control, Gtk::Label& content) {
  content.show();
  control.setContent(content);
  auto init = control.ensureInitialized();
  return pumpUntil([&] { return init.isComplete(); }) && !init.hasError();
}

TEST_F(WindowControlTest, TheButtonsTellAssistiveTechnologiesWhatTheyDo) {
  WindowControl control;
  Gtk::Label content("content");
  ASSERT_TRUE(initialiseWith(control, content));
  auto& w = control.window();
  EXPECT_EQ(buttonsSaid(w), (std::vector<std::string>{"push button Minimise (tooltip Minimise)",
                                                      "push button Maximise (tooltip Maximise)",
                                                      "push button Close (tooltip Close)"}));
  // A window not yet on screen takes a state at once, without a window manager.
  gtk_widget_realize(GTK_WIDGET(w.gobj()));
  w.maximize();
  ASSERT_TRUE(pumpUntil([&] {
    return buttonsSaid(w)[1] == "push button Restore (tooltip Restore)";
  })) << buttonsSaid(w)[1];
  w.unmaximize();
  ASSERT_TRUE(pumpUntil([&] {
    return buttonsSaid(w)[1] == "push button Maximise (tooltip Maximise)";
  })) << buttonsSaid(w)[1];
}

// A window that comes up in a state is brought out of it, and its state change is reported, before
// the size and the callback. "Before realising": GTK keeps the request for the first map.
TEST_F(WindowControlTest, StartsFromAMaximisedMinimisedOrFullScreenWindow) {
  struct Case {
    const char* name;
    void (Gtk::Window::*enter)();
    Gdk::WindowState flag;
    bool realisedFirst;
  };
  const Case cases[] = {
      {"maximised", &Gtk::Window::maximize, Gdk::WINDOW_STATE_MAXIMIZED, true},
      {"minimised", &Gtk::Window::iconify, Gdk::WINDOW_STATE_ICONIFIED, true},
      {"full screen", &Gtk::Window::fullscreen, Gdk::WINDOW_STATE_FULLSCREEN, true},
      {"maximised before realising", &Gtk::Window::maximize, Gdk::WINDOW_STATE_MAXIMIZED, false},
      {"minimised before realising", &Gtk::Window::iconify, Gdk::WINDOW_STATE_ICONIFIED, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowControl control;
    Gtk::Label content("content");
    ASSERT_TRUE(initialiseWith(control, content));
    auto& w = control.window();
    if (c.realisedFirst) gtk_widget_realize(GTK_WIDGET(w.gobj()));
    (w.*c.enter)();
    if (c.realisedFirst) {
      ASSERT_TRUE(pumpUntil([&] { return (w.get_window()->get_state() & c.flag) == c.flag; }));
    }

    std::vector<std::string> log;
    w.signal_window_state_event().connect(
        [&](GdkEventWindowState* e) {
          if (log.empty() && !(e->new_window_state & static_cast<GdkWindowState>(c.flag)))
            log.push_back("left");
          return false;
        },
        false);
    StartRecord run;
    control.waitUntilReadyToShow(app::programWindowOptions(), [&] {
      log.push_back("callback");
      return showAndFocus(control, run);
    });
    ASSERT_TRUE(pumpUntil([&] { return run.shownAndFocused; }));
    if (c.realisedFirst) {
      EXPECT_EQ(log, (std::vector<std::string>{"left", "callback"}));
    } else {
      EXPECT_EQ(log.front(), "callback");
    }
    EXPECT_NE(run.stateAtCallback & c.flag, c.flag);
    EXPECT_EQ(run.widthAtCallback, 400);
    EXPECT_EQ(run.heightAtCallback, 700);
    // Mapped without the state: a request kept for the first map would show here.
    settle();
    EXPECT_NE(w.get_window()->get_state() & c.flag, c.flag);
    EXPECT_TRUE(w.get_mapped());
  }
}

}  // namespace
}  // namespace quill::window
