/*
 * Keeps callbacks paired with increasing tokens and calls them in insertion order. notify walks a
 * copy of the list but asks the live list through has before each call, which is how a removal
 * made by an earlier listener takes effect.
 */
#include "platform/async/listener_list.h"

#include <algorithm>
#include <exception>

#include "platform/async/unhandled_error.h"

namespace quill::async {

ListenerList::Token ListenerList::add(Listener listener) {
  listeners_.emplace_back(nextToken_, std::move(listener));
  // Tokens count up and are not handed out again, so removing an old one a second time matches
  // nothing.
  return nextToken_++;
}

void ListenerList::remove(Token token) {
  std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

bool ListenerList::has(Token token) const {
  return std::any_of(listeners_.begin(), listeners_.end(),
                     [token](const auto& entry) { return entry.first == token; });
}

void ListenerList::notify() const {
  // A copy: the list may change under the calls.
  const auto listeners = listeners_;
  for (const auto& [token, listener] : listeners) {
    if (!has(token)) continue;
    try {
      listener();
    } catch (...) {
      reportUnhandledError(std::current_exception());
    }
  }
}

}  // namespace quill::async
