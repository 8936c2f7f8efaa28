/*
 * Sends method calls through a Messenger as encoded bytes and answers incoming ones. An outgoing
 * call completes its future from the reply callback; an incoming one is decoded, handed to the
 * handler and answered once the handler's future is done.
 */
#include "platform/channel/method_channel.h"

namespace quill::channel {
namespace {

// Rethrowing recovers the stored exception's type, so a PlatformException can be encoded as it is.
Bytes errorReplyFor(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const PlatformException& e) {
    return encodeErrorReply(e);
  } catch (...) {
    return encodeErrorReply(PlatformException("error", async::describeError(error)));
  }
}

}  // namespace

MethodChannel::MethodChannel(std::string name, Side side, Messenger& messenger)
    : name_(std::move(name)), side_(side), messenger_(&messenger) {}

async::Future<Value> MethodChannel::invokeMethod(const std::string& method, Value arguments) const {
  async::Completer<Value> completer;
  // The callback holds copies and not `this`, so the reply may come after this channel object is
  // gone.
  messenger_->send(side_, name_, encodeMethodCall({method, std::move(arguments)}),
                   [completer, channel = name_, method](std::optional<Bytes> reply) mutable {
                     if (!reply) {
                       completer.completeError(
                           std::make_exception_ptr(MissingPluginException(channel, method)));
                       return;
                     }
                     try {
                       completer.complete(decodeReply(*reply));
                     } catch (...) {
                       completer.completeError(std::current_exception());
                     }
                   });
  return completer.future();
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
  // Wrapped like any other, an empty handler would stay registered and answer calls with errors.
  if (!handler) {
    messenger_->setHandler(side_, name_, nullptr);
    return;
  }
  messenger_->setHandler(
      side_, name_,
      [handler = std::move(handler)](const Bytes& message, Messenger::Reply reply) {
        // A throw while decoding or calling becomes a failed future, so it is answered by the same
        // code as a late failure.
        async::Future<Value> result = [&] {
          try {
            return handler(decodeMethodCall(message));
          } catch (...) {
            return async::Future<Value>::error(std::current_exception());
          }
        }();
        result.then([reply = std::move(reply)](const async::Future<Value>& done) {
          reply(done.hasError() ? errorReplyFor(done.error()) : encodeSuccessReply(done.get()));
        });
      });
}

}  // namespace quill::channel
