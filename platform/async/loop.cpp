#include "platform/async/loop.h"

#include <glib.h>

#include <deque>
#include <unordered_map>

#include "platform/async/unhandled_error.h"

namespace quill::async {
namespace {

struct Queues {
  std::deque<Task> microtasks;
  std::deque<Task> events;
  bool microtaskSourcePending = false;
  bool eventSourcePending = false;
};

Queues& queues() {
  static Queues q;
  return q;
}

void runReporting(const Task& task) {
  try {
    task();
  } catch (...) {
    reportUnhandledError(std::current_exception());
  }
}

// Above every GDK and timer source, so queued microtasks run before the loop's next event even when
// they were queued from a signal handler that we do not wrap.
gboolean drainMicrotasksSource(gpointer) {
  queues().microtaskSourcePending = false;
  Loop::drainMicrotasks();
  return G_SOURCE_REMOVE;
}

// Runs the events queued before this dispatch began; later ones wait for the next dispatch so that
// GDK input and timers interleave with a steady stream of channel traffic.
gboolean runEventsSource(gpointer) {
  auto& q = queues();
  for (auto n = q.events.size(); n > 0 && !q.events.empty(); --n) {
    Task task = std::move(q.events.front());
    q.events.pop_front();
    runAsEvent(task);
  }
  if (!q.events.empty()) return G_SOURCE_CONTINUE;
  q.eventSourcePending = false;
  return G_SOURCE_REMOVE;
}

class GlibClock final : public TimerClock {
 public:
  std::uint64_t schedule(std::chrono::milliseconds delay, Task fire) override {
    auto* box = new Task(std::move(fire));
    return g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
          runAsEvent(*static_cast<Task*>(data));
          return G_SOURCE_REMOVE;
        },
        box, [](gpointer data) { delete static_cast<Task*>(data); });
  }
  void cancel(std::uint64_t id) override { g_source_remove(static_cast<guint>(id)); }
};

TimerClock*& installedClock() {
  static TimerClock* clock = nullptr;
  return clock;
}

}  // namespace

void Loop::microtask(Task task) {
  auto& q = queues();
  q.microtasks.push_back(std::move(task));
  if (!q.microtaskSourcePending) {
    q.microtaskSourcePending = true;
    g_idle_add_full(G_PRIORITY_HIGH - 100, drainMicrotasksSource, nullptr, nullptr);
  }
}

void Loop::event(Task task) {
  auto& q = queues();
  q.events.push_back(std::move(task));
  if (!q.eventSourcePending) {
    q.eventSourcePending = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, runEventsSource, nullptr, nullptr);
  }
}

void Loop::drainMicrotasks() {
  auto& q = queues();
  while (!q.microtasks.empty()) {
    Task task = std::move(q.microtasks.front());
    q.microtasks.pop_front();
    runReporting(task);
  }
}

void runAsEvent(const Task& task) {
  runReporting(task);
  Loop::drainMicrotasks();
}

TimerClock& TimerClock::current() {
  static GlibClock glib;
  TimerClock* clock = installedClock();
  return clock ? *clock : glib;
}

void TimerClock::install(TimerClock* clock) { installedClock() = clock; }

struct Timer::State {
  TimerClock* clock = nullptr;
  std::uint64_t id = 0;
  bool active = true;
};

namespace {

// Held by the clock's callback: a callback the clock drops without running it (a test's clock that
// goes with timers still waiting) leaves its timer inactive, so nothing cancels it later through a
// clock that is gone.
struct Pending {
  std::shared_ptr<Timer::State> state;
  ~Pending();
};

}  // namespace

Timer Timer::start(std::chrono::milliseconds delay, Task task) {
  auto state = std::make_shared<State>();
  state->clock = &TimerClock::current();
  auto pending = std::make_shared<Pending>();
  pending->state = state;
  // The clock's callback keeps the state alive, so a timer nobody holds still fires.
  state->id = state->clock->schedule(delay, [pending, task = std::move(task)] {
    State& s = *pending->state;
    if (!s.active) return;
    s.active = false;
    task();
  });
  return Timer(std::move(state));
}

Pending::~Pending() { state->active = false; }

void Timer::cancel() {
  if (!state_ || !state_->active) return;
  state_->active = false;
  state_->clock->cancel(state_->id);
}

bool Timer::isActive() const { return state_ && state_->active; }

}  // namespace quill::async
