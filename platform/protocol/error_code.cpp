/*
 * Gives each error code its wire name and builds exceptions that carry it. The switch has no
 * default, so a compiler can warn about an enumerator without a name.
 */
#include "platform/protocol/error_code.h"

#include <utility>

namespace quill::protocol {

const char* codeName(ErrorCode code) {
  switch (code) {
    case ErrorCode::BadArguments:
      return "bad-arguments";
    case ErrorCode::UnknownMethod:
      return "unknown-method";
    case ErrorCode::NoView:
      return "no-view";
    case ErrorCode::BadUrl:
      return "bad-url";
    case ErrorCode::LoadFailed:
      return "load-failed";
    case ErrorCode::ScriptError:
      return "script-error";
    case ErrorCode::CookieFailed:
      return "cookie-failed";
  }
  return "error";  // not reached: the switch names every code
}

// Returns the exception without throwing it, which leaves the throw to the caller.
channel::PlatformException failure(ErrorCode code, std::string message) {
  return channel::PlatformException(codeName(code), std::move(message));
}

}  // namespace quill::protocol
