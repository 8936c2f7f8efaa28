#pragma once

#include <string>

#include "platform/channel/errors.h"

namespace quill::protocol {

// Every way a "quill_pane" call can fail in the plug-in; an error reply's code is the name of one.
enum class ErrorCode {
  BadArguments,   // "bad-arguments": the argument has the wrong shape or a value out of range
  UnknownMethod,  // "unknown-method": no method of the channel has that name
  NoView,         // "no-view": the call needs the view, and "init" has not made it yet
  BadUrl,         // "bad-url": the address cannot be loaded
  LoadFailed,     // "load-failed": the page did not load
  ScriptError,    // "script-error": the script threw, did not compile or never ran
  CookieFailed,   // "cookie-failed": the engine could not set, delete or read cookies
};

const char* codeName(ErrorCode code);

// The exception whose error reply carries `code` and `message`.
channel::PlatformException failure(ErrorCode code, std::string message);

}  // namespace quill::protocol
