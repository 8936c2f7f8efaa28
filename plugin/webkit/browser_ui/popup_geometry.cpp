#include "plugin/webkit/browser_ui/popup_geometry.h"

#include <algorithm>

namespace quill::plugin::webkit::browser_ui {
namespace {

// The engine's smallest window side, which it gives for one the page did not ask.
constexpr int kUnaskedSide = 100;

// `start` and `length` of a span centred on `around`, within `area` (a span too long is cut); an
// empty area (no monitor known) leaves it centred.
void fit(int& start, int& length, int aroundStart, int aroundLength, int areaStart,
         int areaLength) {
  if (areaLength > 0) length = std::min(length, areaLength);
  length = std::max(1, length);
  start = aroundStart + (aroundLength - length) / 2;
  if (areaLength > 0) start = std::clamp(start, areaStart, areaStart + areaLength - length);
}

}  // namespace

GdkRectangle placePopup(GdkRectangle page, int barHeight, GdkRectangle opener,
                        GdkRectangle workArea) {
  GdkRectangle window;
  window.width = page.width > kUnaskedSide ? page.width : kDefaultPopupWidth;
  window.height =
      (page.height > kUnaskedSide ? page.height : kDefaultPopupHeight) + std::max(0, barHeight);
  fit(window.x, window.width, opener.x, opener.width, workArea.x, workArea.width);
  fit(window.y, window.height, opener.y, opener.height, workArea.y, workArea.height);
  return window;
}

}  // namespace quill::plugin::webkit::browser_ui
