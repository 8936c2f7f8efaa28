"""What the end-to-end runs read over AT-SPI share: a bounded poll that lets the bus's events in,
and a walk over an accessible's tree."""
import time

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
