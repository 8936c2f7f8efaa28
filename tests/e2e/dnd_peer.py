"""Another program beside the one under test, for drags between the two, at the top left of the
screen. Usage:
  dnd_peer.py source TARGET DATA   a label that offers DATA, as TARGET, to a drag from it
  dnd_peer.py target               an entry that takes text and links, above an area that takes
                                   images
Prints "ready X Y W H" (its window on the screen) once it shows, then one JSON line for each thing
it gave or received."""
import json
import sys

import gi

gi.require_version('Gdk', '3.0')
gi.require_version('Gtk', '3.0')
from gi.repository import Gdk, Gtk  # noqa: E402


def report(**what):
    print(json.dumps(what), flush=True)


def source(target, data):
    box = Gtk.EventBox()
    box.add(Gtk.Label(label='drag me'))
    box.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [Gtk.TargetEntry.new(target, 0, 0)],
                        Gdk.DragAction.COPY)

    def give(widget, context, selection, info, time):
        selection.set(selection.get_target(), 8, data.encode())
        report(ev='given', target=target)
    box.connect('drag-data-get', give)
    box.connect('drag-end', lambda *args: report(ev='drag-end'))
    return box


def target():
    column = Gtk.Box(orientation=Gtk.Orientation.VERTICAL)
    entry = Gtk.Entry()
    entry.connect('changed', lambda e: report(ev='text', text=e.get_text()))
    over = set()

    def motion(widget, name):
        if name not in over:
            over.add(name)
            report(ev='over', widget=name)
        return False
    entry.connect('drag-motion', lambda *args: motion(entry, 'entry'))
    images = Gtk.EventBox()
    images.add(Gtk.Label(label='images'))
    images.set_size_request(-1, 120)
    images.drag_dest_set(Gtk.DestDefaults.ALL, [Gtk.TargetEntry.new('image/png', 0, 0)],
                         Gdk.DragAction.COPY | Gdk.DragAction.MOVE | Gdk.DragAction.LINK)
    images.connect('drag-motion', lambda *args: motion(images, 'images'))

    def received(widget, context, x, y, selection, info, time):
        pixbuf = selection.get_pixbuf()
        report(ev='image', size=[pixbuf.get_width(), pixbuf.get_height()] if pixbuf else None)
    images.connect('drag-data-received', received)
    column.pack_start(entry, False, False, 0)
    column.pack_start(images, True, True, 0)
    return column


def main():
    window = Gtk.Window(title='dnd peer')
    window.set_default_size(300, 200)
    window.move(40, 100)
    window.add(source(*sys.argv[2:4]) if sys.argv[1] == 'source' else target())
    window.connect('destroy', Gtk.main_quit)

    def shown(*args):
        _, x, y = window.get_window().get_origin()
        print(f'ready {x} {y} {window.get_allocated_width()} {window.get_allocated_height()}',
              flush=True)
        return False
    window.connect('map-event', shown)
    window.show_all()
    Gtk.main()


if __name__ == '__main__':
    main()
