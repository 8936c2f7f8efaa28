#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

namespace quill::webview {

// Halves away from zero. nullopt for NaN, the infinities and anything beyond ±2^63, which no
// 64-bit integer holds.
inline std::optional<std::int64_t> roundToInt64(double v) {
  const double rounded = std::round(v);
  if (!(rounded >= -0x1p63 && rounded < 0x1p63)) return std::nullopt;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace quill::webview
