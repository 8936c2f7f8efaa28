#pragma once

#include <optional>
#include <vector>

#include "platform/geometry/geometry.h"

namespace quill::window {

struct Monitor {
  geometry::PixelRect geometry;
  geometry::PixelRect workArea;
};

// The work area of the monitor whose geometry holds the pointer, else (or with no pointer) that of
// the primary monitor, or of the first where none is marked primary. None when there are no
// monitors.
std::optional<geometry::PixelRect> workAreaUnderPointer(
    const std::vector<Monitor>& monitors, std::optional<std::size_t> primary,
    std::optional<geometry::PixelPoint> pointer);

// The top-left corner that centres a width × height window within area.
geometry::PixelPoint centredIn(const geometry::PixelRect& area, int width, int height);

}  // namespace quill::window
