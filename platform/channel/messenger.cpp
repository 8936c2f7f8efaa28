/*
 * Routes encoded messages through one handler table per side, indexed by the Side value. send
 * queues an event that finds the handler and runs it, and a second event carries the answer back;
 * deliverNow uses the same table but runs the handler directly.
 */
#include "platform/channel/messenger.h"

#include "platform/async/loop.h"

namespace quill::channel {
namespace {

Side other(Side s) { return s == Side::App ? Side::Plugin : Side::App; }

}  // namespace

Messenger& Messenger::instance() {
  static Messenger m;
  return m;
}

void Messenger::send(Side from, const std::string& channel, Bytes message,
                     std::function<void(std::optional<Bytes>)> onReply) {
  // Delivery is an event of the loop, and so is the reply; the handler is looked up on delivery.
  async::Loop::event([this, to = other(from), channel, message = std::move(message),
                      onReply = std::move(onReply)]() mutable {
    auto& handlers = handlers_[static_cast<int>(to)];
    auto it = handlers.find(channel);
    if (it == handlers.end()) {
      // A missing handler is also answered in a separate event, so the sender sees the same timing
      // either way.
      async::Loop::event([onReply = std::move(onReply)] { onReply(std::nullopt); });
      return;
    }
    // Held: the handler may replace itself while it runs.
    const std::shared_ptr<const Handler> handler = it->second;
    (*handler)(message, [onReply = std::move(onReply)](Bytes reply) mutable {
      // Queued even if the handler answers at once, so onReply never runs inside the handler. It
      // is moved out here, which makes reply good for one call only.
      async::Loop::event([onReply = std::move(onReply), reply = std::move(reply)]() mutable {
        onReply(std::move(reply));
      });
    });
  });
}

// The handler runs on the caller's stack and gets reply unwrapped, so reply may run before this
// returns.
bool Messenger::deliverNow(Side to, const std::string& channel, const Bytes& message, Reply reply) {
  auto& handlers = handlers_[static_cast<int>(to)];
  const auto it = handlers.find(channel);
  if (it == handlers.end()) return false;
  const std::shared_ptr<const Handler> handler = it->second;
  (*handler)(message, std::move(reply));
  return true;
}

bool Messenger::hasHandler(Side side, const std::string& channel) const {
  return handlers_[static_cast<int>(side)].contains(channel);
}

// A change also affects messages already queued, while a call in progress keeps the handler it
// started with.
void Messenger::setHandler(Side side, const std::string& channel, Handler handler) {
  auto& handlers = handlers_[static_cast<int>(side)];
  if (handler)
    handlers[channel] = std::make_shared<const Handler>(std::move(handler));
  else
    handlers.erase(channel);
}

}  // namespace quill::channel
