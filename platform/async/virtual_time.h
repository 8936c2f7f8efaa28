#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/async/loop.h"

namespace quill::async {

// A clock for tests: timers wait in virtual time, which moves only when the test says so, while
// microtasks, events and GDK input still run on the real GLib context. Installed for its lifetime.
class VirtualTime final : public TimerClock {
 public:
  VirtualTime();
  ~VirtualTime() override;
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;

  std::uint64_t schedule(std::chrono::milliseconds delay, Task fire) override;
  void cancel(std::uint64_t id) override;

  // Runs everything the loop has ready now, without moving time.
  void runUntilIdle();
  // Moves time forward, firing each due timer in order as its own event, with the loop run to idle
  // after each.
  void advance(std::chrono::milliseconds by);

  std::chrono::milliseconds now() const { return now_; }
  std::size_t pendingTimers() const { return timers_.size(); }

 private:
  std::chrono::milliseconds now_{0};
  std::uint64_t nextId_ = 1;
  // Keyed by (due time, id): equal due times fire in the order they were scheduled.
  std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, Task> timers_;
};

// Runs the default GLib context until nothing is ready.
void runLoopUntilIdle();

}  // namespace quill::async
