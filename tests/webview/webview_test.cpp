/*
 * Puts a WebView into a real GTK window and compares the channel calls that a fake plug-in
 * receives with the expected ones. Input arrives as synthesized GDK events, as real X pointer
 * input, or as events sent by the plug-in. Two clocks are involved: waitFor and waitFrames let GTK
 * and X make progress, while the virtual time delivers channel messages and fires timers. A test
 * usually calls initialize(), then open(), then drains the calls made so far, because the
 * plug-in's log is shared by the steps of a test and whatever is left in it would show up in the
 * next comparison.
 */
#include "webview/src/webview.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/async/virtual_time.h"
#include "platform/protocol/quill_pane.h"
#include "tests/support/x_pointer.h"
#include "tests/webview/fake_plugin.h"
#include "tests/webview/gtk_wait.h"

namespace quill::channel {
// GoogleTest finds PrintTo by argument-dependent lookup, so it has to live in the namespace of
// MethodCall. With it a failed comparison prints the method and its arguments.
void PrintTo(const MethodCall& call, std::ostream* os) {
  *os << call.method << " ";
  PrintTo(call.arguments, os);
}
}  // namespace quill::channel

namespace quill::webview {
namespace {

using namespace std::chrono_literals;
using channel::List;
using channel::Map;
using channel::MethodCall;
using channel::Value;
using quill::testing::waitFor;
using quill::testing::waitFrames;
namespace method = protocol::method;
namespace event = protocol::event;

// A GDK event for the surface's window, delivered the way GDK delivers real ones.
struct Synth {
  // Owned: the destructor frees the event, and the window reference stored in it goes at the same
  // time.
  GdkEvent* e;
  Synth(GdkEventType type, Gtk::Widget& widget) : e(gdk_event_new(type)) {
    // gdk_event_free() drops a reference to the window, so the event takes one of its own;
    // otherwise each event would use up one of the widget's. The widget must be realized, because
    // before that it has no window.
    e->any.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
    e->any.send_event = TRUE;
    // GTK consults an event's device when it looks for grabs, so the event names the seat's
    // pointer as a real one would.
    gdk_event_set_device(
        e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  }
  ~Synth() { gdk_event_free(e); }
  // Dispatch is synchronous: the widget's handlers have run when this returns. The messages they
  // queued still need the virtual loop.
  void send() { gtk_main_do_event(e); }
};

// `state` is what was held before the press, as X reports it, so it doesn't include the button
// being pressed.
void press(Gtk::Widget& w, double x, double y, guint button = 1,
           GdkEventType type = GDK_BUTTON_PRESS, guint state = 0) {
  Synth s(type, w);
  s.e->button.x = x;
  s.e->button.y = y;
  s.e->button.button = button;
  s.e->button.state = state;
  s.send();
}
// X reports the state from before the release, so the released button is still set in it. Any
// button other than 1 is given button 3's mask, which fits the two buttons used here.
void release(Gtk::Widget& w, double x, double y, guint button = 1, guint modifiers = 0) {
  Synth s(GDK_BUTTON_RELEASE, w);
  s.e->button.x = x;
  s.e->button.y = y;
  s.e->button.button = button;
  s.e->button.state = (button == 1 ? GDK_BUTTON1_MASK : GDK_BUTTON3_MASK) | modifiers;
  s.send();
}
// With no button bit in `state` this is a hover; with one it is a drag.
void move(Gtk::Widget& w, double x, double y, guint state = 0) {
  Synth s(GDK_MOTION_NOTIFY, w);
  s.e->motion.x = x;
  s.e->motion.y = y;
  s.e->motion.state = static_cast<GdkModifierType>(state);
  s.send();
}
// The deltas belong to GDK_SCROLL_SMOOTH. The four stepwise directions leave them at zero, so the
// direction alone carries the movement.
void scroll(Gtk::Widget& w, double x, double y, GdkScrollDirection direction, double dx = 0,
            double dy = 0, bool stop = false, guint state = 0) {
  Synth s(GDK_SCROLL, w);
  s.e->scroll.state = static_cast<GdkModifierType>(state);
  s.e->scroll.x = x;
  s.e->scroll.y = y;
  s.e->scroll.direction = direction;
  s.e->scroll.delta_x = dx;
  s.e->scroll.delta_y = dy;
  s.e->scroll.is_stop = stop;
  s.send();
}

// One WebView in a 400 x 700 window, inside an overlay as on the browser screen, with the fake
// plug-in on a channel of its own. Errors nobody waits for are collected.
struct SurfaceTest : ::testing::Test {
  // Runs before the first fixture object is built, which matters because the window and the
  // overlay are members and need an initialized gtkmm.
  static void SetUpTestSuite() { quill::testing::initGtkmm(); }

  // Declared first, so it is built before the channel, the plug-in and the widgets and outlives
  // them.
  async::VirtualTime time;
  channel::Messenger messenger;
  FakePlugin plugin{messenger};
  std::shared_ptr<WebViewController> controller = std::make_shared<WebViewController>(messenger);
  std::vector<std::string> unhandled;
  async::UnhandledErrorReporter previousReporter;
  Gtk::Window window;
  Gtk::Overlay overlay;
  // Owned by the overlay once open() has added it. It stays null in tests that build a surface of
  // their own.
  WebView* view = nullptr;

  void SetUp() override {
    // The lambda captures the fixture, so it must not stay installed after the test; TearDown puts
    // the previous reporter back.
    previousReporter = async::setUnhandledErrorReporter(
        [this](std::string_view text) { unhandled.emplace_back(text); });
    window.set_default_size(400, 700);
    window.add(overlay);
  }
  // The surface goes first, and whatever it sent on its way out is delivered while the channel and
  // the plug-in are still there.
  void TearDown() override {
    if (view) overlay.remove();
    window.hide();
    time.runUntilIdle();
    // Restored after the last run of the loop, so an error raised while the leftovers are
    // delivered still lands in `unhandled`.
    async::setUnhandledErrorReporter(previousReporter);
  }

  // The answer has to be in place before the controller asks for it; running the loop then carries
  // the request and the answer. The init call stays in the plug-in's log until somebody takes it.
  void initialize() {
    plugin.answer(method::kInit, Value());
    controller->initialize();
    time.runUntilIdle();
    ASSERT_TRUE(controller->ready().isComplete());
    controller->listener = std::make_shared<WebviewEventsListener>(
        WebviewEventsListener{[](const std::string&) {}, [](const std::string&) {}});
  }
  // Shows the surface and waits for its first frame; keyboard focus goes to the window.
  void open() {
    view = Gtk::make_managed<WebView>(controller);
    overlay.add(*view);
    window.show_all();
    // The allocation comes some time after show_all(), when the window has been mapped and laid
    // out, so the height is polled.
    ASSERT_TRUE(waitFor([&] { return view->get_allocated_height() == 700; }));
    ASSERT_TRUE(waitFrames(*view));
    focusWindow(window);
    time.runUntilIdle();
  }
  // Gives `w` the X input focus and takes in every focus event that X sends on the way.
  void focusWindow(Gtk::Window& w) {
    // The focus request only goes to the X server here. The sync waits until the server has
    // handled it, and the window learns the outcome from events that waitFor() takes in.
    gdk_window_focus(w.get_window()->gobj(), GDK_CURRENT_TIME);
    gdk_display_sync(w.get_display()->gobj());
    ASSERT_TRUE(waitFor([&] { return w.has_toplevel_focus(); }));
    // A second round trip brings in what the server sent after the focus change; the virtual loop
    // then delivers the messages this caused, so they can't leak into a later calls().
    gdk_display_sync(w.get_display()->gobj());
    time.runUntilIdle();
  }
  // The calls the plug-in received since the last look, once the loop has delivered them.
  std::vector<MethodCall> calls() {
    time.runUntilIdle();
    return plugin.takeCalls();
  }
  // Drains the log just as calls() does: the arguments of these calls are gone afterwards.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& c : calls()) out.push_back(c.method);
    return out;
  }
  // The handler has run when this returns. The plug-in's reply is ignored; a test that needs it
  // calls plugin.send() itself.
  void sendEvent(const char* name, Value argument) {
    plugin.send(name, std::move(argument));
    time.runUntilIdle();
  }
};

// Builds an expected call whose arguments are one positional list, so {11, 20} compares by order
// and length.
MethodCall call(const char* method, List arguments) {
  return {method, Value(std::move(arguments))};
}

TEST_F(SurfaceTest, FirstFrameReportsTheSizeOnceAndTakesTheFocus) {
  initialize();
  // Drops the init call, so the log starts with what showing the surface sends.
  plugin.takeCalls();
  open();
  // One report, none for the first layout. The focus arrives whenever X gives the window its own,
  // which may pass through a change or two on the way.
  const auto sent = calls();
  const double ratio = view->get_scale_factor();
  EXPECT_EQ(std::count(sent.begin(), sent.end(), call(method::kSetSize, {ratio, 400.0, 700.0})), 1);
  // Together with the count above this rules out a second report with another size: one report has
  // the right values, and there is one report in total.
  EXPECT_EQ(
      std::count_if(sent.begin(), sent.end(), [](auto& c) { return c.method == method::kSetSize; }),
      1);
  // Searches from the end, because only the final focus state is fixed; earlier changes on the way
  // are allowed.
  auto lastFocus = std::find_if(sent.rbegin(), sent.rend(),
                                [](auto& c) { return c.method == method::kSetClientFocus; });
  ASSERT_NE(lastFocus, sent.rend());
  EXPECT_EQ(*lastFocus, call(method::kSetClientFocus, {true}));
  EXPECT_TRUE(view->has_focus());
  EXPECT_EQ(view->get_name(), "quill_pane");
}

TEST_F(SurfaceTest, ReportsEveryChangedSizeAfterReadyWithTheSizeThen) {
  // The init call stays unanswered until init.complete(), which holds the controller in its
  // not-ready state while the window is resized.
  async::Completer<Value> init;
  plugin.on(method::kInit, [&](const MethodCall&) { return init.future(); });
  controller->initialize();
  open();
  // Before ready: the first frame's report and one per changed layout wait.
  window.resize(400, 600);
  // Each layout is awaited before the next resize. Two requests in a row could end in a single
  // layout, and then one report would be missing from the three expected below.
  ASSERT_TRUE(waitFor([&] { return view->get_allocated_height() == 600; }));
  window.resize(400, 500);
  ASSERT_TRUE(waitFor([&] { return view->get_allocated_height() == 500; }));
  time.runUntilIdle();
  auto before = names();
  EXPECT_EQ(std::count(before.begin(), before.end(), method::kSetSize), 0);

  init.complete(Value());
  const auto sizes = call(method::kSetSize, {1.0, 400.0, 500.0});
  // Three reports were waiting: the first frame at height 700, then 600, then 500. The size is
  // read when a report is sent and not when it is queued, so all three carry 500.
  EXPECT_EQ(calls(), (std::vector<MethodCall>{sizes, sizes, sizes}));

  // After ready: one per changed layout, none for an unchanged one.
  window.resize(400, 650);
  ASSERT_TRUE(waitFor([&] { return view->get_allocated_height() == 650; }));
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kSetSize, {1.0, 400.0, 650.0})}));
  const int frames = 3;
  // Forces another layout at 400 x 650. A report depends on a changed size, so the extra layout
  // sends nothing.
  view->queue_resize();
  ASSERT_TRUE(waitFrames(*view, frames));
  EXPECT_EQ(calls(), std::vector<MethodCall>{})
      << "same size laid out again (as after a ratio change)";
}

TEST_F(SurfaceTest, AReportWhoseControllerFailedSendsNothing) {
  // The size report of the first frame waits for ready, which here ends in an error. The report is
  // then dropped, while focus handling doesn't depend on it.
  plugin.fail(method::kInit, channel::PlatformException("no_view", "the view could not start", {}));
  controller->initialize();
  time.runUntilIdle();
  open();
  for (auto& n : names()) EXPECT_NE(n, method::kSetSize);
  EXPECT_TRUE(view->has_focus()) << "the surface itself goes on";
}

TEST_F(SurfaceTest, PointerEventsBecomeOneMessageEach) {
  initialize();
  open();
  calls();
  // Smooth deltas are multiplied by this factor, so the cases divide by it to get the pixel values
  // in their names: 0.4 / d comes back as 0.4 and is sent as 0.
  const double d = protocol::kScrollPixelsPerNotch;
  struct Case {
    const char* name;
    std::function<void(Gtk::Widget&)> input;
    std::vector<MethodCall> expected;
  };
  // Values are rounded with halves away from zero: 10.5 gives 11, 20.49 gives 20, -0.5 gives -1
  // and -2.5 gives -3. Trailing defaults are left out: a plain left press sends {x, y}, another
  // button adds its number, and modifiers come last. A left press with Shift must therefore name
  // button 1 as well, giving {10, 20, 1, 1}. Modifier bits add up, so Shift (1) and Caps Lock (2)
  // make 3, while a held left button is masked out.
  const std::vector<Case> cases = {
      {"left press",
       [](auto& w) { press(w, 10.5, 20.49); },
       {call(method::kCursorClickDown, {11, 20})}},
      {"right press: the secondary button by its number",
       [](auto& w) { press(w, 10.5, 20.49, 3); },
       {call(method::kCursorClickDown, {11, 20, 3})}},
      {"middle press",
       [](auto& w) { press(w, 1, 2, 2); },
       {call(method::kCursorClickDown, {1, 2, 2})}},
      {"left release",
       [](auto& w) { release(w, 30, 40); },
       {call(method::kCursorClickUp, {30, 40})}},
      {"right release",
       [](auto& w) { release(w, 30, 40, 3); },
       {call(method::kCursorClickUp, {30, 40, 3})}},
      {"double-click extra press", [](auto& w) { press(w, 1, 1, 1, GDK_2BUTTON_PRESS); }, {}},
      {"drag",
       [](auto& w) { move(w, 5.5, 6, GDK_BUTTON1_MASK); },
       {call(method::kCursorDragging, {6, 6})}},
      {"drag, right button",
       [](auto& w) { move(w, 5, 6, GDK_BUTTON3_MASK); },
       {call(method::kCursorDragging, {5, 6})}},
      {"hover", [](auto& w) { move(w, -0.5, 699.5); }, {call(method::kCursorMove, {-1, 700})}},
      {"scroll (0.4, -2.5)",
       [d](auto& w) { scroll(w, 7, 8, GDK_SCROLL_SMOOTH, 0.4 / d, -2.5 / d); },
       {call(method::kSetScrollDelta, {7, 8, 0, -3})}},
      {"pan (-0.5, 1.5)",
       [d](auto& w) { scroll(w, 7, 8, GDK_SCROLL_SMOOTH, -0.5 / d, 1.5 / d); },
       {call(method::kSetScrollDelta, {7, 8, -1, 2})}},
      {"one notch down",
       [](auto& w) { scroll(w, 1, 2, GDK_SCROLL_DOWN); },
       {call(method::kSetScrollDelta, {1, 2, 0, 40})}},
      {"one notch up",
       [](auto& w) { scroll(w, 1, 2, GDK_SCROLL_UP); },
       {call(method::kSetScrollDelta, {1, 2, 0, -40})}},
      {"one notch left",
       [](auto& w) { scroll(w, 1, 2, GDK_SCROLL_LEFT); },
       {call(method::kSetScrollDelta, {1, 2, -40, 0})}},
      {"one notch right",
       [](auto& w) { scroll(w, 1, 2, GDK_SCROLL_RIGHT); },
       {call(method::kSetScrollDelta, {1, 2, 40, 0})}},
      {"end of a touchpad scroll",
       [](auto& w) { scroll(w, 1, 2, GDK_SCROLL_SMOOTH, 0, 0, true); },
       {}},
      {"pinch (a scale signal)",
       [](auto& w) {
         // A pinch has its own event type, so the union member to fill is touchpad_pinch.
         Synth s(GDK_TOUCHPAD_PINCH, w);
         s.e->touchpad_pinch.scale = 1.5;
         s.send();
       },
       {}},
      {"pointer leaving", [](auto& w) { Synth(GDK_LEAVE_NOTIFY, w).send(); }, {}},
      {"pointer entering", [](auto& w) { Synth(GDK_ENTER_NOTIFY, w).send(); }, {}},
      // The keyboard modifiers of each event's state go with it, its buttons do not.
      {"Shift+press",
       [](auto& w) { press(w, 10, 20, 1, GDK_BUTTON_PRESS, GDK_SHIFT_MASK); },
       {call(method::kCursorClickDown, {10, 20, 1, 1})}},
      {"Ctrl+right press with the left button held",
       [](auto& w) { press(w, 10, 20, 3, GDK_BUTTON_PRESS, GDK_CONTROL_MASK | GDK_BUTTON1_MASK); },
       {call(method::kCursorClickDown, {10, 20, 3, 4})}},
      {"release with Shift and Caps Lock",
       [](auto& w) { release(w, 30, 40, 1, GDK_SHIFT_MASK | GDK_LOCK_MASK); },
       {call(method::kCursorClickUp, {30, 40, 1, 3})}},
      {"Alt+drag",
       [](auto& w) { move(w, 5, 6, GDK_BUTTON1_MASK | GDK_MOD1_MASK); },
       {call(method::kCursorDragging, {5, 6, 8})}},
      {"hover with Num Lock (Mod2) and Super",
       [](auto& w) { move(w, 5, 6, GDK_MOD2_MASK | GDK_SUPER_MASK); },
       {call(method::kCursorMove, {5, 6, 16 | (1 << 26)})}},
      {"hover with the release bit: no modifier",
       [](auto& w) { move(w, 5, 6, GDK_RELEASE_MASK); },
       {call(method::kCursorMove, {5, 6})}},
      {"Ctrl+wheel",
       [](auto& w) { scroll(w, 1, 2, GDK_SCROLL_DOWN, 0, 0, false, GDK_CONTROL_MASK); },
       {call(method::kSetScrollDelta, {1, 2, 0, 40, 4})}},
      {"Shift+wheel: the deltas as they come",
       [](auto& w) {
         // One unit of vertical delta becomes 40 pixels and stays vertical: holding Shift doesn't
         // turn it into a horizontal scroll. Shift and Meta are sent as bits 0 and 28.
         scroll(w, 1, 2, GDK_SCROLL_SMOOTH, 0, 1, false, GDK_SHIFT_MASK | GDK_META_MASK);
       },
       {call(method::kSetScrollDelta, {1, 2, 0, 40, 1 | (1 << 28)})}},
  };
  for (const auto& c : cases) {
    c.input(*view);
    // calls() empties the log after each input, so a surplus message is blamed on the case that
    // caused it.
    EXPECT_EQ(calls(), c.expected) << c.name;
  }
  EXPECT_EQ(unhandled, std::vector<std::string>{});
}

// A delta that no integer holds is refused like a position that none holds: an error, no message.
TEST_F(SurfaceTest, AScrollDeltaNoIntegerHoldsIsAnError) {
  initialize();
  open();
  calls();
  // NaN and infinity fail any finiteness test, but 1e300 is finite and fails only a range test, so
  // both checks are needed before the conversion to an integer.
  for (double delta : {std::nan(""), HUGE_VAL, 1e300}) {
    // Cleared for each delta, so the single error counted below belongs to this one.
    unhandled.clear();
    scroll(*view, 1, 2, GDK_SCROLL_SMOOTH, 0, delta);
    EXPECT_EQ(calls(), std::vector<MethodCall>{}) << delta;
    ASSERT_EQ(unhandled.size(), 1u) << delta;
    EXPECT_NE(unhandled[0].find("setScrollDelta"), std::string::npos) << unhandled[0];
  }
}

// Moves that the X server queues faster than the loop takes them are not merged into one.
TEST_F(SurfaceTest, EveryRealMoveIsItsOwnMessage) {
  initialize();
  open();
  // Positions are relative to the window, and the surface fills the window, so they are the
  // surface's own coordinates too.
  quill::testing::XPointer pointer(GTK_WIDGET(window.gobj()));
  std::vector<MethodCall> seen;
  // Messages may arrive over several rounds of waitFor(), and calls() empties the log, so each
  // round is appended to `seen`.
  auto take = [&] {
    for (auto& c : calls()) seen.push_back(std::move(c));
  };
  pointer.moveTo(10, 10);
  // The starting position has to arrive before the counted moves begin; otherwise its message
  // could end up among them.
  ASSERT_TRUE(waitFor([&] {
    take();
    return !seen.empty() && seen.back() == call(method::kCursorMove, {10, 10});
  }));
  seen.clear();
  const int moves = 40;
  for (int i = 1; i <= moves; ++i) pointer.moveTo(10 + i, 10 + i);
  gdk_display_sync(window.get_display()->gobj());
  // The result is ignored on purpose: if the last move never arrives, the list comparison below
  // shows which messages are missing.
  waitFor([&] {
    take();
    return !seen.empty() && seen.back() == call(method::kCursorMove, {10 + moves, 10 + moves});
  });
  // From {11, 11} to {50, 50}, in order: a merged, lost or repeated move changes the list.
  std::vector<MethodCall> expected;
  for (int i = 1; i <= moves; ++i) expected.push_back(call(method::kCursorMove, {10 + i, 10 + i}));
  EXPECT_EQ(seen, expected);
}

TEST_F(SurfaceTest, PressOnAnUnfocusedSurfaceSendsTheClickBeforeTheFocus) {
  initialize();
  open();
  ASSERT_TRUE(view->has_focus());
  calls();
  int grabs = 0;
  // Counts requests for the focus, whether or not the surface ends up with it.
  view->signal_grab_focus().connect([&] { ++grabs; });

  // Focused: the press only clicks.
  press(*view, 1, 2);
  // A press on a surface that has the focus doesn't start the 50 ms timer.
  EXPECT_EQ(time.pendingTimers(), 0u);
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kCursorClickDown, {1, 2})}));
  EXPECT_EQ(grabs, 0);

  // The window keeps the X focus and only the widget loses its own, so the press below can win it
  // back at once.
  window.unset_focus();
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kSetClientFocus, {false})}));
  press(*view, 3, 4);
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kCursorClickDown, {3, 4}),
                                              call(method::kSetClientFocus, {true})}));
  EXPECT_EQ(grabs, 1);
  // The timer started by the second press fires here, finds the focus in place and does nothing
  // more.
  time.advance(50ms);
  EXPECT_EQ(grabs, 1) << "it has the focus at 50 ms: no second request";
}

TEST_F(SurfaceTest, FocusIsRequestedOnceMore50msAfterThePressAndNoMore) {
  initialize();
  open();
  window.unset_focus();
  Gtk::Window other;
  other.show();
  // The X focus now belongs to another window. The surface can become its own window's focus
  // widget, but it has no real focus until that window is active again.
  focusWindow(other);
  calls();
  int grabs = 0;
  view->signal_grab_focus().connect([&] { ++grabs; });

  press(*view, 3, 4);
  // The request was made, but no focus message follows the click because the window is inactive.
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kCursorClickDown, {3, 4})}));
  EXPECT_EQ(grabs, 1);
  // Stops 1 ms short of the retry, so the next step pins it to exactly 50 ms after the press.
  time.advance(49ms);
  EXPECT_EQ(grabs, 1);
  time.advance(1ms);
  EXPECT_EQ(grabs, 2) << "the window still lacks the focus after 50 ms";
  time.advance(500ms);
  EXPECT_EQ(grabs, 2);
  // The requests did make the surface its window's focus widget, so activating the window is
  // enough to send the focus message.
  focusWindow(window);
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kSetClientFocus, {true})}));
}

TEST_F(SurfaceTest, CursorEventsPickTheNamedCursorAndRebuildEachTime) {
  initialize();
  open();
  struct Case {
    std::int64_t type;
    const char* cursor;
  };
  // 0 to 4 have a cursor each; 5, 7 and -1 fall back to the default. 4 comes twice in a row
  // because an unchanged cursor must still cause a rebuild.
  const std::vector<Case> cases = {{0, "default"}, {1, "crosshair"}, {2, "pointer"},
                                   {3, "text"},    {4, "wait"},      {4, "wait"},
                                   {5, "default"}, {-1, "default"},  {7, "default"}};
  for (const auto& c : cases) {
    const int before = view->state().rebuilds();
    sendEvent(event::kCursorChanged, Map{{"type", c.type}});
    EXPECT_EQ(view->state().rebuilds(), before + 1) << c.type;
    const auto shown = view->get_window()->get_cursor();
    ASSERT_TRUE(shown) << c.type;
    // Compared by pointer, which relies on GDK returning the same cursor object for the same name
    // on one display.
    EXPECT_EQ(shown->gobj(), Gdk::Cursor::create(view->get_display(), c.cursor)->gobj()) << c.type;
  }
}

TEST_F(SurfaceTest, TooltipEventsMakeOneTooltipThatHoversPosition) {
  initialize();
  open();
  calls();
  move(*view, 10, 20);
  EXPECT_EQ(calls(), (std::vector<MethodCall>{call(method::kCursorMove, {10, 20})}));
  EXPECT_EQ(view->state().tooltip(), nullptr) << "a hover makes no tooltip";

  sendEvent(event::kTooltip, Map{{"text", ""}});
  auto* tooltip = view->state().tooltip();
  ASSERT_NE(tooltip, nullptr) << "an empty first text still makes it";
  EXPECT_EQ(tooltip->status(), TooltipStatus::hide);
  EXPECT_EQ(time.pendingTimers(), 0u);
  EXPECT_EQ(tooltip->_position, (geometry::Point{0, 0})) << "the hover before it is not stored";

  move(*view, 100.5, 200.25);
  // The tooltip keeps the exact position, while the message for the same hover carries rounded
  // integers.
  EXPECT_EQ(tooltip->_position, (geometry::Point{100.5, 200.25}));
  sendEvent(event::kTooltip, Map{{"text", "Hello"}});
  // Later texts reuse the tooltip made by the first event, so a pointer to it stays valid across
  // events.
  EXPECT_EQ(view->state().tooltip(), tooltip);
  EXPECT_EQ(tooltip->status(), TooltipStatus::prepare);
  time.advance(500ms);
  EXPECT_EQ(tooltip->status(), TooltipStatus::shown);
  move(*view, 30, 40);
  EXPECT_EQ(tooltip->_position, (geometry::Point{30, 40})) << "every hover, whatever the status";
}

TEST_F(SurfaceTest, WithoutAnOverlayTheTooltipEventFailsAndIsTriedAgain) {
  initialize();
  WebView bare(controller);
  Gtk::Window w;
  w.add(bare);
  w.show_all();
  ASSERT_TRUE(waitFor([&] { return bare.get_realized(); }));
  // The second attempt must fail just like the first: a failed one leaves no half-made tooltip
  // that the next event would take for a finished one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto reply = plugin.send(event::kTooltip, Map{{"text", "Hello"}});
    reply.then([](const auto&) {});
    time.runUntilIdle();
    ASSERT_TRUE(reply.isComplete());
    EXPECT_TRUE(reply.hasError()) << attempt;
    EXPECT_EQ(bare.state().tooltip(), nullptr) << attempt;
  }
  // `bare` is a local that the window doesn't own. It is detached first, and what it sends on
  // leaving is delivered before the locals are destroyed.
  w.remove();
  time.runUntilIdle();
}

// Real X input (XTEST) over a tooltip pushed under the pointer: the page still gets it all.
TEST_F(SurfaceTest, TheTooltipLetsThePointerThroughToThePage) {
  initialize();
  open();
  quill::testing::XPointer pointer(GTK_WIDGET(window.gobj()));
  // Close to the right and bottom edges there is no room beside the pointer, so the box is pushed
  // back until it lies under it.
  const int x = 350, y = 690;
  // An empty text makes the tooltip without showing it. The hover that follows is then stored, and
  // the box is placed from it.
  sendEvent(event::kTooltip, Map{{"text", ""}});
  pointer.moveTo(x, y);
  ASSERT_TRUE(waitFor([&] { return view->state().tooltip()->_position == geometry::Point{x, y}; }));
  sendEvent(event::kTooltip, Map{{"text", "Under the pointer"}});
  time.advance(500ms);
  ASSERT_TRUE(waitFrames(window, 3));
  auto* entry = view->state().tooltip()->entryWidget();
  int left = 0, top = 0;
  // The entry's top left corner in window coordinates; the checks below make sure the pointer
  // really is over the entry.
  entry->translate_coordinates(window, 0, 0, left, top);
  ASSERT_LT(left, x);
  ASSERT_LT(top, y);
  ASSERT_GT(left + entry->get_allocated_width(), x) << "the box covers the pointer";

  // The white box is on screen, near the pointer.
  auto shot = Gdk::Pixbuf::create(window.get_window(), 0, 0, 400, 700);
  // Six pixels in from the entry's corner, far enough to be past the shadow and the rounded
  // corner.
  const guint8* p =
      shot->get_pixels() + (top + 6) * shot->get_rowstride() + (left + 6) * shot->get_n_channels();
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{255, 255, 255}));

  calls();
  pointer.moveTo(x - 5, y);
  pointer.click(1);
  // X reports the wheel as buttons, and button 4 is one notch up. It is the last input, so once
  // its scroll message is there the move and the click have been delivered too.
  pointer.click(4);
  std::vector<std::string> seen;
  ASSERT_TRUE(waitFor([&] {
    for (auto& n : names()) seen.push_back(n);
    return std::count(seen.begin(), seen.end(), method::kSetScrollDelta) > 0;
  }));
  EXPECT_NE(std::find(seen.begin(), seen.end(), method::kCursorMove), seen.end()) << "the hover";
  EXPECT_NE(std::find(seen.begin(), seen.end(), method::kCursorClickDown), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), method::kCursorClickUp), seen.end());
  EXPECT_EQ(view->state().tooltip()->_position, (geometry::Point{x - 5, y}))
      << "hovers over the box count";
}

// A frame of one-pixel stripes, painted into a target of the same scale, lands pixel for pixel.
TEST_F(SurfaceTest, TheTextureIsPaintedPixelForPixelAtItsScale) {
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    auto frame = texture::adoptSurface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400 * scale, 700 * scale));
    auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(frame.get()));
    // cairo gives the stride in bytes; divided by 4 it counts 32-bit pixels, the unit used to
    // index `data`.
    const int stride = cairo_image_surface_get_stride(frame.get()) / 4;
    // Neighbouring pixels differ in both directions, so smoothing or a shift by one pixel shows up
    // as wrong values.
    for (int y = 0; y < 700 * scale; ++y)
      for (int x = 0; x < 400 * scale; ++x)
        data[y * stride + x] = (x + y) % 2 ? 0xffffff : 0x000000;
    // cairo has to be told that the pixels were written behind its back before it uses the surface
    // again.
    cairo_surface_mark_dirty(frame.get());
    auto source = std::make_shared<texture::TextureSource>();
    source->setFrame({frame, static_cast<double>(scale)});
    texture::TextureRegistry textures;
    // The id goes back to the controller as the answer to init, which is how the surface finds
    // this frame in the registry.
    const auto id = textures.registerTexture(source);

    auto local = std::make_shared<WebViewController>(messenger);
    plugin.answer(method::kInit, Value(id));
    local->initialize();
    time.runUntilIdle();
    WebView surface(local, textures);
    Gtk::Window w;
    w.set_default_size(400, 700);
    w.add(surface);
    w.show_all();
    ASSERT_TRUE(waitFor([&] { return surface.get_allocated_height() == 700; }));

    // Drawn into a target of the frame's scale, and, where the window has that scale, on screen.
    auto target = texture::adoptSurface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, 400 * scale, 700 * scale));
    // The surface draws in logical units. With this device scale its 400 x 700 cover 800 x 1400
    // pixels at scale 2, the same size as the frame.
    cairo_surface_set_device_scale(target.get(), scale, scale);
    auto* cr = cairo_create(target.get());
    gtk_widget_draw(GTK_WIDGET(surface.gobj()), cr);
    cairo_destroy(cr);
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(target.get());
    const auto* out =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(target.get()));
    int wrong = 0;
    for (int y = 0; y < 700 * scale; ++y)
      for (int x = 0; x < 400 * scale; ++x)
        wrong += (out[y * stride + x] & 0xffffff) != data[y * stride + x];
    EXPECT_EQ(wrong, 0);
    // A window capture has the window's own scale, so it can be compared only with a frame of that
    // scale.
    if (surface.get_scale_factor() == scale) {
      ASSERT_TRUE(waitFrames(surface, 2));
      auto shot = Gdk::Pixbuf::create(w.get_window(), 0, 0, 400, 700);
      ASSERT_EQ(shot->get_width(), 400 * scale);
      int wrongOnScreen = 0;
      for (int y = 0; y < 700 * scale; ++y)
        for (int x = 0; x < 400 * scale; ++x) {
          const guint8* p =
              shot->get_pixels() + y * shot->get_rowstride() + x * shot->get_n_channels();
          // Red alone is enough, since the pattern is pure black and white.
          wrongOnScreen += p[0] != ((data[y * stride + x] & 0xff0000) >> 16);
        }
      EXPECT_EQ(wrongOnScreen, 0) << "on screen";
    }

    // A new frame is painted without anything else happening.
    bool drawn = false;
    // Connected ahead of the surface's own drawing. The comma expression sets the flag and returns
    // false, so the drawing goes on.
    surface.signal_draw().connect(
        [&](const Cairo::RefPtr<Cairo::Context>&) { return drawn = true, false; }, false);
    source->markFrameAvailable();
    EXPECT_TRUE(waitFor([&] { return drawn; }));
    w.remove();
  }
}

}  // namespace
}  // namespace quill::webview
