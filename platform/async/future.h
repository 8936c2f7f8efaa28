#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/loop.h"
#include "platform/async/unhandled_error.h"

namespace quill::async {

template <class T>
class Future;
template <class T>
class Completer;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct State {
  std::variant<std::monostate, Stored<T>, std::exception_ptr> result;
  std::vector<Task> listeners;
  bool listened = false;

  bool isComplete() const { return result.index() != 0; }

  void settle(decltype(result) r) {
    if (isComplete()) throw std::logic_error("Future already completed");
    result = std::move(r);
    // Listeners never run inside complete(): each is queued as a microtask.
    for (auto& l : listeners) Loop::microtask(std::move(l));
    listeners.clear();
  }

  void listen(Task listener) {
    listened = true;
    if (isComplete())
      Loop::microtask(std::move(listener));
    else
      listeners.push_back(std::move(listener));
  }

  ~State() {
    if (result.index() == 2 && !listened) reportUnhandledError(std::get<2>(result));
  }
};

template <class T>
struct PromiseBase;

}  // namespace detail

// A shared handle to one result, a value or an error, that any number of listeners may wait for.
// An error that nobody ever listened to is reported once, when the last handle goes.
template <class T>
class Future {
 public:
  using promise_type = detail::PromiseBase<T>;

  static Future value(detail::Stored<T> v = {}) {
    Completer<T> c;
    c.complete(std::move(v));
    return c.future();
  }
  static Future error(std::exception_ptr e) {
    Completer<T> c;
    c.completeError(std::move(e));
    return c.future();
  }

  bool isComplete() const { return state_->isComplete(); }
  bool hasError() const { return state_->result.index() == 2; }
  // The error of a failed future, else nullptr. Reading an error handles it.
  std::exception_ptr error() const {
    if (!hasError()) return nullptr;
    state_->listened = true;
    return std::get<2>(state_->result);
  }

  // The value, or the error rethrown. Only for a complete future. Reading an error handles it.
  decltype(auto) get() const {
    if (!isComplete()) throw std::logic_error("Future is not complete");
    if (hasError()) {
      state_->listened = true;
      std::rethrow_exception(std::get<2>(state_->result));
    }
    if constexpr (std::is_void_v<T>)
      return;
    else
      return static_cast<const T&>(std::get<1>(state_->result));
  }

  // Runs listener(future) in a microtask once the future is complete, even if it already is.
  void then(std::function<void(const Future&)> listener) const {
    state_->listen([self = *this, listener = std::move(listener)] { listener(self); });
  }

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const {
    state_->listen([h] { h.resume(); });
  }
  decltype(auto) await_resume() const {
    if constexpr (std::is_void_v<T>)
      get();
    else
      return T(get());
  }

 private:
  friend class Completer<T>;
  explicit Future(std::shared_ptr<detail::State<T>> s) : state_(std::move(s)) {}
  std::shared_ptr<detail::State<T>> state_;
};

// Completes its future once.
template <class T>
class Completer {
 public:
  Completer() : state_(std::make_shared<detail::State<T>>()) {}

  Future<T> future() const { return Future<T>(state_); }
  bool isCompleted() const { return state_->isComplete(); }

  void complete(detail::Stored<T> v = {}) {
    state_->settle(decltype(state_->result)(std::in_place_index<1>, std::move(v)));
  }
  void completeError(std::exception_ptr e) {
    state_->settle(decltype(state_->result)(std::in_place_index<2>, std::move(e)));
  }

 private:
  std::shared_ptr<detail::State<T>> state_;
};

namespace detail {

// A coroutine returning Future<T> starts at once and runs synchronously up to its first co_await.
template <class T>
struct PromiseCommon {
  Completer<T> completer;
  Future<T> get_return_object() { return completer.future(); }
  std::suspend_never initial_suspend() noexcept { return {}; }
  std::suspend_never final_suspend() noexcept { return {}; }
  void unhandled_exception() { completer.completeError(std::current_exception()); }
};

template <class T>
struct PromiseBase : PromiseCommon<T> {
  void return_value(T v) { this->completer.complete(std::move(v)); }
};

template <>
struct PromiseBase<void> : PromiseCommon<void> {
  void return_void() { this->completer.complete(); }
};

}  // namespace detail

// Completes after `duration`, on the loop's timer clock.
inline Future<void> delay(std::chrono::milliseconds duration) {
  Completer<void> c;
  Timer::start(duration, [c]() mutable { c.complete(); });
  return c.future();
}

}  // namespace quill::async
