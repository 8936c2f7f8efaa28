"""What the end-to-end runs read over AT-SPI share: a bounded poll that lets the bus's events in,
a walk over an accessible's tree, the program's accessible application, places on the screen, and
a screenshot of the window."""
import subprocess
import time

import pyatspi
from gi.repository import GLib


def wait_for(seconds, find):
    """Polls `find` (letting events in) until it returns something true; None after `seconds`."""
    limit = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while True:
        while context.pending():
            context.iteration(False)
        try:
            found = find()
        except GLib.Error:  # an object that went while it was read
            found = None
        if found or time.monotonic() > limit:
            return found
        time.sleep(0.05)


def descendants(accessible, depth=0):
    if accessible is None or depth > 40:
        return
    yield accessible
    for i in range(accessible.childCount):
        yield from descendants(accessible.getChildAtIndex(i), depth + 1)


def program_with_pid(pid):
    """The accessible application of the process `pid`, None while it is not on the bus."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def page_titled(root, title):
    """The web document titled `title` under `root`, None while there is none."""
    return next((a for a in descendants(root) if a.getRole() == pyatspi.ROLE_DOCUMENT_WEB
                 and a.name == title), None)


def extents(accessible, coords=pyatspi.DESKTOP_COORDS):
    e = accessible.queryComponent().getExtents(coords)
    return (e.x, e.y, e.width, e.height)


def within(inner, outer):
    """Whether the place `inner` (x, y, width, height) is not empty and lies inside `outer`."""
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return w > 0 and h > 0 and x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def screenshot(window, path):
    """The place `window` as the user sees it, kept in `path` for a look."""
    x, y, w, h = window
    subprocess.run(['import', '-window', 'root', '-crop', f'{w}x{h}+{x}+{y}', path], check=False)
