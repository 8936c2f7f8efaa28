// Where a pop-up window goes on the screen.
#pragma once

#include <gdk/gdk.h>

namespace quill::plugin::webkit::browser_ui {

// The page's size when the opener asked for none.
inline constexpr int kDefaultPopupWidth = 800, kDefaultPopupHeight = 600;

// The pop-up window's rectangle: its page at `page`'s size, `barHeight` above it for the address,
// centred on `opener` (the window it was opened from), then shrunk and moved as little as needed to
// lie within `workArea`. The page's own left and top are not used: the opener computes them from
// where its off-screen view is, not from the window the user sees. A side of 100 or less takes the
// default: the engine gives its smallest window, 100 by 100, for a side the page did not ask when the
// opener has no window size to give, and a page cannot be used at that size anyway.
GdkRectangle placePopup(GdkRectangle page, int barHeight, GdkRectangle opener,
                        GdkRectangle workArea);

}  // namespace quill::plugin::webkit::browser_ui
