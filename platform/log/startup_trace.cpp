/*
 * Logs start-up steps with their time through debug().
 */
#include "platform/log/startup_trace.h"

#include <glib.h>

#include <cstdio>
#include <string>

#include "platform/log/log.h"

namespace quill::log {

void markStartup(const char* step) {
  char at[32];
  // The clock counts microseconds: 1234567 is printed as 1234.6.
  std::snprintf(at, sizeof at, "%.1f", static_cast<double>(g_get_monotonic_time()) / 1000);
  debug(std::string("Start-up: ") + step + " at " + at + " ms");
}

}  // namespace quill::log
