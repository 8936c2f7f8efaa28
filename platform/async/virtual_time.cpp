/*
 * Stands in for the timer clock with a map sorted by due time and steps through it on request,
 * draining real GLib work between steps.
 */
#include "platform/async/virtual_time.h"

#include <glib.h>

namespace quill::async {

VirtualTime::VirtualTime() { TimerClock::install(this); }

VirtualTime::~VirtualTime() { TimerClock::install(nullptr); }

std::uint64_t VirtualTime::schedule(std::chrono::milliseconds delay, Task fire) {
  const std::uint64_t id = nextId_++;
  timers_.emplace(std::pair(now_ + delay, id), std::move(fire));
  return id;
}

void VirtualTime::cancel(std::uint64_t id) {
  std::erase_if(timers_, [id](const auto& entry) { return entry.first.second == id; });
}

void VirtualTime::runUntilIdle() { runLoopUntilIdle(); }

void VirtualTime::advance(std::chrono::milliseconds by) {
  const auto until = now_ + by;
  runUntilIdle();
  while (!timers_.empty() && timers_.begin()->first.first <= until) {
    // Taken out before it runs, so the task can schedule or cancel timers freely. With now_ at 0
    // and advance(100), a timer due at 30 that schedules another 50 ms ahead sees that one fire at
    // 80, within the same call.
    auto node = timers_.extract(timers_.begin());
    now_ = node.key().first;
    runAsEvent(node.mapped());
    runUntilIdle();
  }
  now_ = until;
}

void runLoopUntilIdle() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  Loop::drainMicrotasks();
}

}  // namespace quill::async
