#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace quill::async {

// The listeners of one kind of change, called in the order they were added. A listener may add or
// remove listeners while it is called: one removed meanwhile is not called, one added is called
// from the next notification on. One that throws is reported as an unhandled error, and the
// others are still called.
class ListenerList {
 public:
  using Listener = std::function<void()>;
  using Token = std::uint64_t;

  // Returns a token; remove(token) stops the calls.
  Token add(Listener listener);
  void remove(Token token);
  void notify() const;

 private:
  bool has(Token token) const;

  std::vector<std::pair<Token, Listener>> listeners_;
  Token nextToken_ = 1;
};

}  // namespace quill::async
