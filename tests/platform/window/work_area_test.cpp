/*
 * Checks, on plain rectangles without a display, which monitor's work area is picked for a pointer
 * position and where a window of a given size lands when centred in an area.
 */
#include "platform/window/work_area.h"

#include <gtest/gtest.h>

namespace quill::window {
namespace {

// Two monitors side by side; the first has a panel at its top.
const std::vector<Monitor> kTwo = {
    {{0, 0, 1280, 1024}, {0, 32, 1280, 992}},
    {{1280, 0, 1280, 1024}, {1280, 0, 1280, 1024}},
};

TEST(WorkArea, IsThatOfTheMonitorUnderThePointerElseThePrimary) {
  struct Case {
    const char* name;
    std::optional<std::size_t> primary;
    std::optional<geometry::PixelPoint> pointer;
    std::optional<geometry::PixelRect> expected;
  };
  // Where the pointer is on a monitor, the primary is the other one, so the two rules cannot give
  // the same answer. Right edges are exclusive: x = 1280 belongs to the second monitor, and 2560
  // to none.
  const Case cases[] = {
      {"on the first", 1, {{10, 10}}, kTwo[0].workArea},
      {"on the second", 0, {{1300, 500}}, kTwo[1].workArea},
      {"first pixel of the second", 0, {{1280, 0}}, kTwo[1].workArea},
      {"on none: the primary", 1, {{-5, 2000}}, kTwo[1].workArea},
      {"on none, no primary: the first", std::nullopt, {{2560, 0}}, kTwo[0].workArea},
      {"no pointer: the primary", 1, std::nullopt, kTwo[1].workArea},
  };
  for (const auto& c : cases)
    EXPECT_EQ(workAreaUnderPointer(kTwo, c.primary, c.pointer), c.expected) << c.name;
  // With no monitors there is no first one to fall back on.
  EXPECT_EQ(workAreaUnderPointer({}, std::nullopt, geometry::PixelPoint{0, 0}), std::nullopt);
}

TEST(WorkArea, CentresHalfTheSpareRoomOnEachSide) {
  struct Case {
    geometry::PixelRect area;
    int width, height;
    geometry::PixelPoint expected;
  };
  // An odd remainder rounds down, also below zero: 1281 - 400 = 881 gives 440, and 301 - 400 = -99
  // gives -50, where plain integer division would give -49.
  const Case cases[] = {
      {{0, 0, 1280, 1024}, 400, 700, {440, 162}}, {{1280, 0, 1280, 1024}, 400, 700, {1720, 162}},
      {{0, 32, 1280, 992}, 400, 700, {440, 178}}, {{0, 0, 1281, 1025}, 400, 700, {440, 162}},
      {{0, 0, 300, 600}, 400, 700, {-50, -50}},   {{0, 0, 301, 601}, 400, 700, {-50, -50}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(centredIn(c.area, c.width, c.height), c.expected)
        << c.area.x << "," << c.area.y << " " << c.area.width << "x" << c.area.height;
}

}  // namespace
}  // namespace quill::window
