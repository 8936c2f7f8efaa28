#include "platform/window/work_area.h"

namespace quill::window {

std::optional<geometry::PixelRect> workAreaUnderPointer(
    const std::vector<Monitor>& monitors, std::optional<std::size_t> primary,
    std::optional<geometry::PixelPoint> pointer) {
  for (const auto& m : monitors)
    if (pointer && m.geometry.contains(*pointer)) return m.workArea;
  if (monitors.empty()) return std::nullopt;
  return monitors[primary && *primary < monitors.size() ? *primary : 0].workArea;
}

geometry::PixelPoint centredIn(const geometry::PixelRect& area, int width, int height) {
  // Floor division, so that a window larger than the area still lands where the formula says.
  auto half = [](int v) { return v >= 0 ? v / 2 : -((1 - v) / 2); };
  return {area.x + half(area.width - width), area.y + half(area.height - height)};
}

}  // namespace quill::window
