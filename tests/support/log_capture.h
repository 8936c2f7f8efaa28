#pragma once

#include <glib.h>

#include <string>

namespace quill::testing {

// Records what the program logs under the domain "Quill", every level, and every warning or
// critical message of any domain (the libraries' too), while it lives, so that a test can read the
// diagnostics; everything still goes on to GLib's default writer as well. One at a time.
class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  // The messages so far, each followed by a newline.
  const std::string& text() const { return text_; }
  // The warnings and critical messages of any domain so far, each followed by a newline.
  const std::string& warnings() const { return warnings_; }
  void clear() { text_.clear(); }

 private:
  static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer);
  std::string text_;
  std::string warnings_;
};

}  // namespace quill::testing
