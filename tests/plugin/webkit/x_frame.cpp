/*
 * Wraps a client window in a plain, unmanaged-looking frame through direct Xlib calls, so tests
 * can have a managed window without a window manager.
 */
#include "tests/plugin/webkit/x_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace quill::test {

void placeInFrame(GdkWindow* window, int x, int y) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
  const Window client = gdk_x11_window_get_xid(window);
  const Window frame = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                           unsigned(gdk_window_get_width(window)),
                                           unsigned(gdk_window_get_height(window)), 0, 0, 0);
  XReparentWindow(display, client, frame, 0, 0);
  // A drag finds the window it is over by this property, as under a window manager.
  const Atom wmState = XInternAtom(display, "WM_STATE", False);
  // Xlib takes format 32 data as an array of long, even where long has 64 bits.
  const long normal[2] = {1, 0};
  XChangeProperty(display, client, wmState, wmState, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(normal), 2);
  // The client shows only while its parent is mapped.
  XMapWindow(display, frame);
  XSync(display, False);
}

}  // namespace quill::test
