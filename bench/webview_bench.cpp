// The surface's own costs on a real GTK window (needs a display):
// - from a GDK pointer event to its channel message (target: under 5 us), handed to the channel,
// and
//   delivered to the plug-in's handler one loop turn later, beside GTK's own dispatch of the event;
// - the rebuild that one cursor event costs.
#include <benchmark/benchmark.h>
#include <gtkmm/main.h>
#include <gtkmm/overlay.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <memory>

#include "platform/async/virtual_time.h"
#include "platform/channel/method_channel.h"
#include "platform/protocol/quill_pane.h"
#include "tests/support/ready_controller.h"
#include "webview/src/webview.h"

namespace {

using namespace quill;

// One surface in a shown 400 x 700 window, its controller initialised against a plug-in stand-in
// that counts what reaches it.
struct Surface : testing::ReadyController {
  Gtk::Window window;
  Gtk::Overlay overlay;
  webview::WebView* view = nullptr;

  Surface() {
    view = Gtk::make_managed<webview::WebView>(controller);
    overlay.add(*view);
    window.add(overlay);
    window.set_default_size(400, 700);
    window.show_all();
    while (view->get_allocated_height() != 700) g_main_context_iteration(nullptr, TRUE);
    async::runLoopUntilIdle();
  }
};

Surface* surface() {
  static Surface* s = [] {
    if (!gtk_init_check(nullptr, nullptr)) return static_cast<Surface*>(nullptr);
    Gtk::Main::init_gtkmm_internals();
    return new Surface();
  }();
  return s;
}

GdkEvent* hover(Gtk::Widget& widget) {
  GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
  e->motion.window = GDK_WINDOW(g_object_ref(widget.get_window()->gobj()));
  e->motion.send_event = TRUE;
  e->motion.x = 120.4;
  e->motion.y = 310.6;
  gdk_event_set_device(
      e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  return e;
}

// The hover event through GTK to the surface, the controller and the encoder, until the message is
// queued on the channel.
void PointerEventToChannel(benchmark::State& state) {
  Surface* s = surface();
  if (!s) return state.SkipWithError("no display");
  GdkEvent* e = hover(*s->view);
  long n = 0;
  for (auto _ : state) {
    gtk_main_do_event(e);
    if (++n % 4096 == 0) {
      state.PauseTiming();
      async::runLoopUntilIdle();
      state.ResumeTiming();
    }
  }
  async::runLoopUntilIdle();
  gdk_event_free(e);
  state.counters["target_us"] = 5;
}
BENCHMARK(PointerEventToChannel);

// GTK's own share: the same event to a bare widget that takes it and does nothing.
void PointerEventToBareWidget(benchmark::State& state) {
  Surface* s = surface();
  if (!s) return state.SkipWithError("no display");
  Gtk::Window window;
  Gtk::DrawingArea bare;
  bare.add_events(Gdk::POINTER_MOTION_MASK);
  bare.signal_motion_notify_event().connect([](GdkEventMotion*) { return true; });
  window.add(bare);
  window.show_all();
  while (!bare.get_realized()) g_main_context_iteration(nullptr, TRUE);
  GdkEvent* e = hover(bare);
  for (auto _ : state) gtk_main_do_event(e);
  gdk_event_free(e);
}
BENCHMARK(PointerEventToBareWidget);

// The same, up to the plug-in's handler: the delivery turn of the loop included.
void PointerEventToPlugin(benchmark::State& state) {
  Surface* s = surface();
  if (!s) return state.SkipWithError("no display");
  GdkEvent* e = hover(*s->view);
  const long before = s->received;
  for (auto _ : state) {
    gtk_main_do_event(e);
    async::runLoopUntilIdle();
  }
  gdk_event_free(e);
  if (s->received - before != static_cast<long>(state.iterations()))
    state.SkipWithError("a message went missing");
  state.counters["target_us"] = 5;
}
BENCHMARK(PointerEventToPlugin);

// One cursor event: the kind is stored and the surface rebuilt (texture looked up, named cursor set
// on its window, a redraw queued).
void CursorEventRebuild(benchmark::State& state) {
  Surface* s = surface();
  if (!s) return state.SkipWithError("no display");
  std::int64_t type = 0;
  for (auto _ : state) {
    s->controller->onCursorChanged(type);
    type = (type + 1) % 5;
  }
  async::runLoopUntilIdle();
}
BENCHMARK(CursorEventRebuild);

}  // namespace
