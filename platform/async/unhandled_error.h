#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace quill::async {

// The text of an error as the program prints it: what() for standard exceptions.
std::string describeError(const std::exception_ptr& error);

// Called for an error that reached a future nobody ever listened to, and for a task that threw.
// The default prints "Unhandled asynchronous error: <text>" on stderr and the program goes on.
using UnhandledErrorReporter = std::function<void(std::string_view text)>;

void reportUnhandledError(const std::exception_ptr& error);
// Replaces the reporter; an empty function restores the default. Returns the previous one.
UnhandledErrorReporter setUnhandledErrorReporter(UnhandledErrorReporter reporter);

}  // namespace quill::async
