/*
 * Routes GLib's structured log through one writer, which copies messages into the live capture and
 * then passes them on to GLib's default writer.
 */
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace quill::testing {
namespace {

// Null between captures; the writer stays installed and then only passes messages on.
LogCapture* active = nullptr;

}  // namespace

LogCapture::LogCapture() {
  // GLib takes one writer per process, for good: the first capture installs it.
  static const bool installed = [] {
    g_log_set_writer_func(write, nullptr, nullptr);
    return true;
  }();
  (void)installed;
  EXPECT_EQ(active, nullptr) << "one log capture at a time";
  active = this;
}

LogCapture::~LogCapture() { active = nullptr; }

GLogWriterOutput LogCapture::write(GLogLevelFlags level, const GLogField* fields, gsize count,
                                   gpointer data) {
  const char* domain = nullptr;
  const char* message = nullptr;
  // Fields are found by key, not by position, so both are gathered before either is used.
  for (gsize i = 0; i < count; ++i) {
    if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
      domain = static_cast<const char*>(fields[i].value);
    if (std::strcmp(fields[i].key, "MESSAGE") == 0)
      message = static_cast<const char*>(fields[i].value);
  }
  if (active && message) {
    // The text takes only the "Quill" domain, the warnings any domain.
    if (domain && std::strcmp(domain, "Quill") == 0) active->text_ += std::string(message) + "\n";
    if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
      active->warnings_ += std::string(message) + "\n";
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace quill::testing
