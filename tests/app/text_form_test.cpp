/*
 * Compares the text written for channel values, from null to nested maps, with a table of expected
 * strings.
 */
#include "app/text_form.h"

#include <gtest/gtest.h>

#include <limits>

namespace quill::app {
namespace {

using channel::List;
using channel::Map;
using channel::Value;

TEST(TextForm, WritesEveryKindOfResult) {
  struct Case {
    Value value;
    const char* text;
  };
  // The double 1.0 keeps its fraction, which tells it from an integer, and strings carry no
  // quotes, even inside a list.
  const Case cases[] = {
      {Value(), "null"},
      {Value(true), "true"},
      {Value(std::int64_t{-42}), "-42"},
      {Value(1.0), "1.0"},
      {Value(0.1), "0.1"},
      {Value(1e21), "1e+21"},
      {Value(std::numeric_limits<double>::quiet_NaN()), "NaN"},
      {Value(-std::numeric_limits<double>::infinity()), "-Infinity"},
      {Value("abc:test"), "abc:test"},
      {Value(List{1, "a", Value()}), "[1, a, null]"},
      {Value(Map{{"k", 1}, {"m", Map{{"n", List{}}}}}), "{k: 1, m: {n: []}}"},
  };
  for (const auto& c : cases) EXPECT_EQ(textForm(c.value), c.text);
}

}  // namespace
}  // namespace quill::app
