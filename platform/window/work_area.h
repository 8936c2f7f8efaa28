#pragma once

#include <optional>
#include <vector>

namespace quill::window {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool contains(Point p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  bool operator==(const Rect&) const = default;
};

struct Monitor {
  Rect geometry;
  Rect workArea;
};

// The work area of the monitor whose geometry holds the pointer, else that of the primary monitor
// (or of the first, where none is marked primary). None when there are no monitors.
std::optional<Rect> workAreaUnderPointer(const std::vector<Monitor>& monitors,
                                         std::optional<std::size_t> primary, Point pointer);

// The top-left corner that centres a width × height window within area.
Point centredIn(const Rect& area, int width, int height);

}  // namespace quill::window
