#pragma once

#include <glib.h>

#include <string>

namespace quill::testing {

// Records what the program logs under the domain "Quill", every level, while it lives, so that a
// test can read the diagnostics; everything still goes on to GLib's default writer as well. One at
// a time.
class LogCapture {
 public:
  LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  ~LogCapture();

  // The messages so far, each followed by a newline.
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  static GLogWriterOutput write(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer);
  std::string text_;
};

}  // namespace quill::testing
