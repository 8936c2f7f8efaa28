/*
 * Passes the program's diagnostics to GLib's structured log.
 */
#include "platform/log/log.h"

#include <glib.h>

namespace quill::log {
namespace {

constexpr const char* kDomain = "Quill";

void write(GLogLevelFlags level, const std::string& text) {
  // The text goes in as an argument of "%s", so a percent sign in it is not read as a format.
  g_log_structured(kDomain, level, "MESSAGE", "%s", text.c_str());
}

}  // namespace

void debug(const std::string& text) { write(G_LOG_LEVEL_DEBUG, text); }

void message(const std::string& text) { write(G_LOG_LEVEL_MESSAGE, text); }

void keepStdoutForTheProgram() { g_log_writer_default_set_use_stderr(TRUE); }

}  // namespace quill::log
