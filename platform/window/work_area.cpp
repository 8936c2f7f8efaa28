#include "platform/window/work_area.h"

namespace quill::window {

std::optional<Rect> workAreaUnderPointer(const std::vector<Monitor>& monitors,
                                         std::optional<std::size_t> primary, Point pointer) {
  for (const auto& m : monitors)
    if (m.geometry.contains(pointer)) return m.workArea;
  if (monitors.empty()) return std::nullopt;
  return monitors[primary && *primary < monitors.size() ? *primary : 0].workArea;
}

Point centredIn(const Rect& area, int width, int height) {
  // Floor division, so that a window larger than the area still lands where the formula says.
  auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  return {area.x + half(area.width - width), area.y + half(area.height - height)};
}

}  // namespace quill::window
