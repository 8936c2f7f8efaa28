// Figures of the off-screen view beside an on-screen WebKitWebView showing the same page:
//   view_bench offscreen|onscreen PAGE_URL
// prints start to first frame, frames per second on a CSS animation at 400 x 700, this process's
// CPU per frame, input latency (injected move to the page's mousemove) and the PSS of this process
// with its WebKit processes. Run it at GDK_SCALE=1 and 2. Figures are printed, not judged.
#include <gtkmm.h>
#include <sys/resource.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/channel/method_channel.h"
#include "platform/protocol/quill_pane.h"
#include "platform/registrar/plugin_registrar.h"
#include "plugin/webview_plugin.h"

namespace {

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Turns the default main loop until done() holds or 30 seconds have passed. It does not tell the
// caller which of the two ended it. The condition is tested before the first turn, so one that
// already holds returns at once.
void runUntil(const std::function<bool()>& done) {
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  // A blocking iteration sleeps until some source is ready. This timer wakes it about every 5 ms,
  // so that the condition and the deadline are looked at even when nothing else happens.
  const guint wake = g_timeout_add_full(
      G_PRIORITY_LOW, 5, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
  while (!done() && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(wake);
}

// User and system time of this process alone; the WebKit processes are not in it.
double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// PSS in MB of this process and every process below it.
double pssMb() {
  // The whole table of parents is read first, as the walk upwards below may need any entry.
  std::map<int, int> parent;
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  while (const char* name = g_dir_read_name(dir)) {
    const int pid = atoi(name);
    // Names that are not numbers, such as "self", give 0 and are skipped.
    if (pid <= 0) continue;
    std::ifstream stat(std::string("/proc/") + name + "/stat");
    std::string line;
    // A process may end between the listing and the reading.
    if (!std::getline(stat, line)) continue;
    // The command name stands in parentheses and may itself hold spaces or a ")", so the last one
    // is taken. From "42 (a) b) S 7" the text two characters further on is "S 7": the state and
    // the parent.
    const auto close = line.rfind(')');
    char state = 0;
    int ppid = 0;
    if (sscanf(line.c_str() + close + 2, "%c %d", &state, &ppid) == 2) parent[pid] = ppid;
  }
  g_dir_close(dir);
  double kb = 0;
  for (const auto& [pid, ppid] : parent) {
    bool ours = pid == getpid();
    // Climbs from parent to parent until it meets this process. It stops at process 1, or at 0
    // when a parent is not in the table.
    for (int p = ppid; !ours && p > 1; p = parent.count(p) ? parent[p] : 0) ours = p == getpid();
    if (!ours) continue;
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    // The colon keeps out the longer names such as "Pss_Anon:", which would count memory twice.
    // The figures are in kB.
    while (std::getline(smaps, line))
      if (line.rfind("Pss:", 0) == 0) kb += atof(line.c_str() + 4);
  }
  return kb / 1024;
}

// Evaluates a script in the on-screen view and turns the main loop until the answer is there, so
// the callback can fill in the locals that box points to. A script that fails leaves the result at
// -1.
double evaluateNumber(WebKitWebView* view, const std::string& script) {
  double result = -1;
  bool done = false;
  struct Box {
    double* result;
    bool* done;
  } box{&result, &done};
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* v, GAsyncResult* r, gpointer data) {
        auto* b = static_cast<Box*>(data);
        if (JSCValue* value =
                webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(v), r, nullptr)) {
          *b->result = jsc_value_to_double(value);
          // The finish function hands over a reference, which is released here.
          g_object_unref(value);
        }
        *b->done = true;
      },
      &box);
  runUntil([&] { return done; });
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: view_bench offscreen|onscreen PAGE_URL\n");
    return 2;
  }
  const std::string mode = argv[1], url = argv[2];
  // Taken before the toolkit is set up, so the time to the first frame includes that work.
  const auto start = Clock::now();
  auto app = Gtk::Application::create("org.quill.ViewBench");
  // The application object is never run, so gtkmm and GTK are initialised by hand before the first
  // widget is made.
  Gtk::Main::init_gtkmm_internals();
  gtk_init(nullptr, nullptr);
  Gtk::Window window;
  window.set_default_size(400, 700);
  window.show_all();

  int frames = 0;
  double firstFrameMs = -1;
  auto onFrame = [&] {
    if (firstFrameMs < 0) firstFrameMs = msSince(start);
    ++frames;
  };
  // Each mode fills in these two functions, and the measurements further down use them without
  // knowing which view is behind them.
  std::function<void(int x, int y)> move;
  std::function<double(const std::string& script)> evaluate;
  int consoleEvents = 0;

  quill::channel::Messenger messenger;
  quill::texture::TextureRegistry textures;
  quill::channel::MethodChannel channel(quill::protocol::kChannel, quill::channel::Side::App,
                                        messenger);
  WebKitWebView* onscreen = nullptr;
  if (mode == "offscreen") {
    quill::PluginRegistrar registrar{messenger, textures, window};
    quill::plugin::registerWebViewPlugin(registrar);
    channel.setMethodCallHandler([&consoleEvents](const quill::channel::MethodCall& call) {
      if (call.method == quill::protocol::event::kConsoleMessage) ++consoleEvents;
      return quill::async::Future<quill::channel::Value>::value({});
    });
    // The answer is the texture's id, which must be there before the frame listener can be added.
    auto id = channel.invokeMethod(quill::protocol::method::kInit);
    runUntil([&] { return id.isComplete(); });
    // In this mode a frame is counted when the texture notifies its listener, in the other when
    // the widget is drawn.
    textures.find(std::get<std::int64_t>(id.get()))->addListener(onFrame);
    channel.invokeMethod(quill::protocol::method::kSetSize,
                         quill::channel::List{double(window.get_scale_factor()), 400.0, 700.0});
    channel.invokeMethod(quill::protocol::method::kLoadUrl, url);
    move = [&](int x, int y) {
      channel.invokeMethod(quill::protocol::method::kCursorMove, quill::channel::List{x, y});
    };
    evaluate = [&](const std::string& script) {
      auto v = channel.invokeMethod(quill::protocol::method::kEvaluateJavascript,
                                    quill::channel::List{script});
      runUntil([&] { return v.isComplete(); });
      const auto& value = v.get();
      // A number may arrive as a double or as an integer; anything else becomes -1.
      if (const auto* d = value.getIf<double>()) return *d;
      if (const auto* i = value.getIf<std::int64_t>()) return double(*i);
      return -1.0;
    };
  } else {
    onscreen = WEBKIT_WEB_VIEW(webkit_web_view_new());
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(onscreen),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    gtk_container_add(GTK_CONTAINER(window.gobj()), GTK_WIDGET(onscreen));
    gtk_widget_show_all(GTK_WIDGET(window.gobj()));
    // Static because the draw callback captures nothing and is given no data, so it can reach the
    // frame counter only this way.
    static std::function<void()> drawn;
    drawn = onFrame;
    g_signal_connect_after(onscreen, "draw",
                           G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer) -> gboolean {
                             drawn();
                             return FALSE;
                           }),
                           nullptr);
    webkit_web_view_load_uri(onscreen, url.c_str());
    move = [&](int x, int y) {
      GdkEvent* e = gdk_event_new(GDK_MOTION_NOTIFY);
      // gdk_event_free releases the event's window, so the event needs a reference of its own.
      e->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(onscreen))));
      e->motion.x = x;
      e->motion.y = y;
      e->motion.time = GDK_CURRENT_TIME;
      gdk_event_set_device(
          e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
      gtk_widget_event(GTK_WIDGET(onscreen), e);
      gdk_event_free(e);
    };
    evaluate = [&](const std::string& script) { return evaluateNumber(onscreen, script); };
  }

  runUntil([&] { return frames > 0; });
  // Let the page load and the animation run, then count.
  const auto warm = Clock::now();
  // The condition looks only at the clock, so the loop keeps serving the view for 1.5 seconds.
  runUntil([&] { return msSince(warm) > 1500; });
  const int framesBefore = frames;
  const double cpuBefore = cpuMs();
  const auto counting = Clock::now();
  runUntil([&] { return msSince(counting) > 3000; });
  // The time that really passed, as the last turn of the loop may run beyond 3 seconds: 180 frames
  // in 3.0 seconds give 60 frames/s.
  const double seconds = msSince(counting) / 1000;
  const int counted = frames - framesBefore;
  // At least one frame is assumed, to avoid dividing by zero when none came.
  const double cpuPerFrame = (cpuMs() - cpuBefore) / std::max(counted, 1);

  std::vector<double> latencies;
  // The x coordinate alternates between 100 and 150, so each move differs from the one before and
  // the page sees a real change.
  for (int i = 0; i < 20; ++i) {
    const double before = evaluate("lastMove");
    // Microseconds become milliseconds of wall-clock time, the scale lastMove must use for the
    // subtraction below to mean anything.
    const double injected = g_get_real_time() / 1000.0;
    move(100 + i % 2 * 50, 300);
    double seen = before;
    // The latency is taken from the value the page recorded, so the time spent polling for it is
    // not added.
    runUntil([&] { return (seen = evaluate("lastMove")) != before; });
    latencies.push_back(seen - injected);
  }
  // Sorted for the report: of 20 values, index 10 is printed as the median and the last as the
  // maximum.
  std::sort(latencies.begin(), latencies.end());

  // A page that logs 100,000 messages in a loop: when it runs again, and (through the plug-in) when
  // the program has had every message.
  constexpr int kMessages = 100000;
  const auto flooding = Clock::now();
  // The timeout can only run once the loop has returned, so window.flood stays at -1 until the
  // page is free again. The closing 0 gives evaluate a number to return.
  evaluate("window.flood = -1; const t0 = performance.now(); for (let i = 0; i < " +
           std::to_string(kMessages) +
           "; ++i) console.log('message', i); setTimeout(() => { window.flood = "
           "performance.now() - t0; }, 0); 0");
  double backToWork = -1;
  runUntil([&] { return (backToWork = evaluate("window.flood")) >= 0; });
  // The on-screen mode counts no console events and passes at once. Through the plug-in the wait
  // can end at its time limit, so the number that arrived is printed too.
  runUntil([&] { return mode == "onscreen" || consoleEvents >= kMessages; });
  const double allDelivered = msSince(flooding);

  printf(
      "%s scale %d: first frame %.0f ms after start; %.1f frames/s (target 60 at scale 1); "
      "CPU of this process %.2f ms per frame (target under 0.5 ms at scale 1, plug-in side); "
      "input latency median %.1f ms, max %.1f ms (target at most 16 ms over on-screen); "
      "PSS %.0f MB with WebKit's processes (target within 10%% of on-screen); "
      "100,000 console messages: the page runs again after %.0f ms, %d of them reached the "
      "program after %.0f ms (target: within 1.5 times the on-screen view's)\n",
      mode.c_str(), window.get_scale_factor(), firstFrameMs, counted / seconds, cpuPerFrame,
      latencies[latencies.size() / 2], latencies.back(), pssMb(), backToWork, consoleEvents,
      allDelivered);
  return 0;
}
