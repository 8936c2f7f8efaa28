#pragma once

#include <ostream>

namespace quill::geometry {

// A position in logical pixels, unrounded: where the pointer is, where a tooltip goes.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// A size in logical pixels.
struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// Whole pixels as the window system counts them: monitors, work areas, window corners.
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(PixelPoint p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  bool operator==(const PixelRect&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const PixelRect& r) {
  return os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

}  // namespace quill::geometry
