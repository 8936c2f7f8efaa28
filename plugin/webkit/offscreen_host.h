#pragma once

#include <gtk/gtk.h>

namespace quill::plugin::webkit {

// A toplevel GTK window drawn into an off-screen GDK window, as GtkOffscreenWindow is, but not one:
// the engine takes a view inside a GtkOffscreenWindow for a view in no window at all, and such a
// view never starts media (a <video> or <audio> never loads, getUserMedia never answers). Inside
// this one the view is in a window, shown or hidden with it. Its size is its child's.
GtkWidget* offscreenHostNew();

bool isOffscreenHost(gpointer widget);

// The surface the window's pixels are drawn into; nullptr while it is not realized.
cairo_surface_t* offscreenHostSurface(GtkWidget* host);

}  // namespace quill::plugin::webkit
