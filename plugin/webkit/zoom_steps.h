// The page's zoom levels, in a browser's steps.
#pragma once

#include <array>

namespace quill::plugin::webkit {

inline constexpr std::array<double, 13> kZoomSteps = {0.3,  0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                                      1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
inline constexpr double kDefaultZoom = 1.0;

// The next step above or below `level`, which need not be a step itself; the last step stays.
double zoomedIn(double level);
double zoomedOut(double level);

// Whether `level` can be a page's zoom: a number from the first step to the last.
bool isZoomLevel(double level);

}  // namespace quill::plugin::webkit
