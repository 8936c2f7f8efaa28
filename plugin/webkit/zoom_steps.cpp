#include "plugin/webkit/zoom_steps.h"

#include <cmath>

namespace quill::plugin::webkit {
namespace {

// Levels read back from a file, or summed by the engine, may be a hair off a step.
constexpr double kSame = 1e-3;

}  // namespace

double zoomedIn(double level) {
  for (double step : kZoomSteps)
    if (step > level + kSame) return step;
  return kZoomSteps.back();
}

double zoomedOut(double level) {
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < level - kSame) return *it;
  return kZoomSteps.front();
}

bool isZoomLevel(double level) {
  return std::isfinite(level) && level >= kZoomSteps.front() - kSame &&
         level <= kZoomSteps.back() + kSame;
}

}  // namespace quill::plugin::webkit
