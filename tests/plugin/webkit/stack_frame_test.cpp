/*
 * Runs frameLocation over a table of stack frames and compares the script and line it finds, or
 * checks that it finds none.
 */
#include "plugin/webkit/stack_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quill::plugin::webkit {
namespace {

TEST(StackFrame, GivesTheScriptAndLineOfAFrame) {
  struct Case {
    std::string frame;
    std::optional<std::string> source;
    std::int64_t line = 0;
  };
  const std::vector<Case> cases = {
      {"global code@https://h.example/a.js:12:5", "https://h.example/a.js", 12},
      {"f@http://127.0.0.1:8080/p.html:3:1", "http://127.0.0.1:8080/p.html", 3},
      {"https://h.example/a.js:7:9", "https://h.example/a.js", 7},
      {"@user-script:1:40:2", "user-script:1", 40},
      {"f@https://u@h.example/a.js:4:2", "https://u@h.example/a.js", 4},
      {"g@https://h.example/a@b.js:6:1", "https://h.example/a@b.js", 6},
      {"f@https://h.example/a.js:2:1\nglobal code@https://h.example/b.js:9:1",
       "https://h.example/a.js", 2},
      {"[native code]", std::nullopt},
      {"[native code]\nglobal code@https://h.example/b.js:9:1", std::nullopt},
      {"f@[native code]", std::nullopt},
      {"", std::nullopt},
      {"f@a.js:x:2", std::nullopt},
      {"f@a.js:99999999999999999999:2", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto at = frameLocation(c.frame);
    // Fatal, so that past the next line both optionals hold a value and can be read.
    ASSERT_EQ(at.has_value(), c.source.has_value()) << c.frame;
    if (!at) continue;
    EXPECT_EQ(at->source, *c.source) << c.frame;
    EXPECT_EQ(at->line, c.line) << c.frame;
  }
}

}  // namespace
}  // namespace quill::plugin::webkit
