/*
 * Converts JSON to channel values and back, checking that 1 and 1.0 stay an integer and a double
 * and that object entries keep their order.
 */
#include "platform/channel/json.h"

#include <gtest/gtest.h>

namespace quill::channel {
namespace {

TEST(Json, KindsStayApart) {
  const auto json = nlohmann::ordered_json::parse(R"({"b":1,"a":[1,1.0,"s",true,null]})");
  const Value v = fromJson(json);
  EXPECT_EQ(v, (Value(Map{{"b", 1}, {"a", List{1, 1.0, "s", true, Value()}}})));
  EXPECT_EQ(toJson(v).dump(), R"({"b":1,"a":[1,1.0,"s",true,null]})");
}

TEST(Json, UnsignedBeyondInt64IsRefused) {
  // This is 2^64 - 1; it must throw, not wrap to a negative number.
  EXPECT_THROW(fromJson(nlohmann::ordered_json::parse("18446744073709551615")), std::out_of_range);
}

}  // namespace
}  // namespace quill::channel
