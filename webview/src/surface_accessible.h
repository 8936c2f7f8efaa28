#pragma once

#include <gtk/gtk.h>

namespace quill::webview {

// The surface's accessible: a filler whose one child is the accessible of the page it draws, so
// that assistive technologies find the page inside the window, where the user sees it.
GType surfaceAccessibleType();

// Makes `page` the child of `surface`'s accessible (which must be of the type above), in place of
// the one it had; null leaves it with none. A page let go, or left when the surface goes, keeps no
// parent of ours.
void hostPageAccessible(GtkWidget* surface, AtkObject* page);

}  // namespace quill::webview
