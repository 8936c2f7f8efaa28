#pragma once

#include <gtk/gtk.h>

#include "platform/texture/texture_registry.h"

namespace quill::plugin::webkit {

// Gives the page's accessible tree to whatever draws the view's frames. The view's accessible is
// the engine's socket for the tree its web process puts on the accessibility bus; it goes with the
// frames, to the surface that shows them, and becomes a child of that surface's accessible. The
// off-screen window is kept out of the application's list of windows: to assistive technologies
// it would be a second, empty frame at the screen's corner. The socket itself is a redundant
// object, which screen readers pass over: the page's own objects carry its focus.
class PageAccessible {
 public:
  // Before `offscreen` is first shown: the list takes a window when it shows.
  PageAccessible(GtkWidget* offscreen, GtkWidget* view, texture::TextureSource& frames);
  PageAccessible(const PageAccessible&) = delete;
  PageAccessible& operator=(const PageAccessible&) = delete;
  ~PageAccessible();

 private:
  texture::TextureSource& frames_;
};

}  // namespace quill::plugin::webkit
