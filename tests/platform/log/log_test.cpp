#include "platform/log/log.h"

#include <glib.h>
#include <gtest/gtest.h>

namespace quill::log {
namespace {

// stdout is the program's own: every diagnostic goes to stderr, named by its domain, and a debug
// one only when G_MESSAGES_DEBUG asks for the domain.
TEST(Log, DiagnosticsGoToStderrAndDebugOnesOnlyWhenAskedFor) {
  keepStdoutForTheProgram();
  struct Case {
    const char* debugDomains;  // G_MESSAGES_DEBUG, nullptr for unset
    void (*write)(const std::string&);
    const char* prefix;  // what stderr shows before the text; nullptr for nothing shown
  } cases[] = {
      {nullptr, message, "Quill-Message: "},
      {nullptr, debug, nullptr},
      {"Other", debug, nullptr},
      {"Quill", debug, "Quill-DEBUG: "},
      {"all", debug, "Quill-DEBUG: "},
      {"Quill", message, "Quill-Message: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.debugDomains ? c.debugDomains : "unset") + ", " +
                 (c.write == debug ? "debug" : "message"));
    if (c.debugDomains)
      g_setenv("G_MESSAGES_DEBUG", c.debugDomains, TRUE);
    else
      g_unsetenv("G_MESSAGES_DEBUG");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    c.write("the view renders at scale 1");
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    if (c.prefix) {
      EXPECT_NE(err.find(c.prefix), std::string::npos) << err;
      EXPECT_NE(err.find(": the view renders at scale 1\n"), std::string::npos) << err;
    } else {
      EXPECT_EQ(err, "");
    }
  }
  g_unsetenv("G_MESSAGES_DEBUG");
}

}  // namespace
}  // namespace quill::log
