#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quill::async {

using Task = std::function<void()>;

// The UI thread's loop, on the default GLib main context.
//
// Ordering rules the rest of the program relies on:
// - a microtask runs after the code that queued it has returned, and all microtasks drain before the
//   loop takes its next event (our own events, timers, GDK input and channel deliveries alike);
// - events run one at a time in the order they were queued, each followed by a microtask drain.
class Loop {
 public:
  static void microtask(Task task);
  static void event(Task task);
  static void drainMicrotasks();
};

// A one-shot timer. Copies share the same timer; cancelling a timer that has fired or was cancelled
// does nothing.
class Timer {
 public:
  Timer() = default;
  static Timer start(std::chrono::milliseconds delay, Task task);

  void cancel();
  bool isActive() const;

  struct State;

 private:
  explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// Where timers wait. The default clock is GLib's; tests install a virtual clock instead.
class TimerClock {
 public:
  virtual ~TimerClock() = default;
  // Calls fire once the delay has passed, unless cancel(id) came first.
  virtual std::uint64_t schedule(std::chrono::milliseconds delay, Task fire) = 0;
  virtual void cancel(std::uint64_t id) = 0;

  static TimerClock& current();
  // Installs clock (nullptr restores GLib's). The caller keeps ownership.
  static void install(TimerClock* clock);
};

// Runs a task as one event of the loop: the task, then a microtask drain. A task that throws is
// reported as an unhandled asynchronous error, because there is nobody left to give it to.
void runAsEvent(const Task& task);

}  // namespace quill::async
