/*
 * Turns an exception_ptr into text and passes it to the one process-wide reporter, or to stderr
 * while that reporter is empty.
 */
#include "platform/async/unhandled_error.h"

#include <cstdio>

namespace quill::async {
namespace {

UnhandledErrorReporter& reporter() {
  static UnhandledErrorReporter r;
  return r;
}

}  // namespace

std::string describeError(const std::exception_ptr& error) {
  try {
    // Rethrowing gives the handlers below the exception's type; error must not be null.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

void reportUnhandledError(const std::exception_ptr& error) {
  const std::string text = describeError(error);
  if (reporter()) {
    reporter()(text);
    return;
  }
  std::fprintf(stderr, "Unhandled asynchronous error: %s\n", text.c_str());
  std::fflush(stderr);
}

UnhandledErrorReporter setUnhandledErrorReporter(UnhandledErrorReporter r) {
  // After the swap r holds the previous reporter.
  std::swap(reporter(), r);
  return r;
}

}  // namespace quill::async
