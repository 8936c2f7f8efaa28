"""Looks at the program's window on the X display by its pixels.

  screen.py watch X,Y,W,H OUTDIR SECONDS  grabs the window area every few milliseconds (the first
                                          phase can be too short for `import`), saves the first
                                          frame of each phase as OUTDIR/<phase>.ppm, appends each
                                          new phase to OUTDIR/phases, and stops at the page
  screen.py light X,Y,W,H OUTDIR SECONDS  grabs the window area as watch does, until the page; of
                                          each grab in which the window shows, prints the share of
                                          light pixels, one line each, and saves the lightest
                                          grab as OUTDIR/lightest.ppm; prints "page" at the page
  screen.py phase SHOT.ppm X,Y,W,H        prints the phase a screenshot of the root window shows
  screen.py tooltip SHOT.ppm X,Y          prints where a white tooltip box starts right of and
                                          below the root position X,Y, or "none"
  screen.py corner SHOT.ppm               prints X,Y,W,H of the magenta square the input page
                                          keeps in its top-left corner, or "none"
Phases: not-init (a line of text in the middle), spinner (a small mark in the middle), page (the
test page's colours), blank, other."""
import ctypes
import os
import sys
import time


class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p),
                ('byte_order', ctypes.c_int), ('bitmap_unit', ctypes.c_int),
                ('bitmap_bit_order', ctypes.c_int), ('bitmap_pad', ctypes.c_int),
                ('depth', ctypes.c_int), ('bytes_per_line', ctypes.c_int),
                ('bits_per_pixel', ctypes.c_int)]


class Image:
    """RGB pixels of a width × height area."""

    def __init__(self, width, height, pixel):
        self.width, self.height, self.pixel = width, height, pixel


def grabber(geometry):
    x11 = ctypes.cdll.LoadLibrary('libX11.so.6')
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XGetImage.restype = ctypes.POINTER(XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit('screen.py: cannot open the display')
    root = x11.XDefaultRootWindow(display)
    gx, gy, w, h = geometry

    def grab():
        image = x11.XGetImage(display, root, gx, gy, w, h, 0xFFFFFFFF, 2)  # ZPixmap
        stride = image.contents.bytes_per_line
        data = ctypes.string_at(image.contents.data, stride * h)
        x11.XDestroyImage(image)

        def pixel(x, y):  # 32 bits per pixel, blue first
            i = y * stride + x * 4
            return data[i + 2], data[i + 1], data[i]
        return Image(w, h, pixel), data, stride
    return grab


def load_ppm(path, geometry=None):
    raw = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:  # P6 width height maxval, with comments allowed
        while raw[pos:pos + 1].isspace():
            pos += 1
        if raw[pos:pos + 1] == b'#':
            pos = raw.index(b'\n', pos)
            continue
        end = pos
        while not raw[end:end + 1].isspace():
            end += 1
        fields.append(raw[pos:end])
        pos = end
    pos += 1
    width = int(fields[1])
    gx, gy, w, h = geometry or (0, 0, width, int(fields[2]))

    def pixel(x, y):
        i = pos + ((gy + y) * width + gx + x) * 3
        return raw[i], raw[i + 1], raw[i + 2]
    return Image(w, h, pixel)


def save_ppm(path, data, stride, w, h):
    with open(path, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h))
        for y in range(h):
            row = data[y * stride:y * stride + w * 4]
            f.write(bytes(b for i in range(0, len(row), 4) for b in (row[i + 2], row[i + 1], row[i])))


def near(c, ref, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(c, ref))


def phase(img):
    band, body = (0, 128, 255), (26, 35, 126)
    if near(img.pixel(100, 50), band) and near(img.pixel(200, img.height - 50), body):
        return 'page'
    if sum(img.pixel(20, img.height - 20)) < 3 * 180:
        return 'other'  # not the screen's light background
    # The dark marks in the middle of the window, sampled on a grid of 2 pixels.
    xs, ys = [], []
    for y in range(img.height // 2 - 60, img.height // 2 + 60, 2):
        for x in range(img.width // 2 - 120, img.width // 2 + 120, 2):
            if max(img.pixel(x, y)) < 150:
                xs.append(x)
                ys.append(y)
    if not xs:
        return 'blank'
    w, h = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    centred = abs((max(xs) + min(xs)) / 2 - img.width / 2) < 12 and \
        abs((max(ys) + min(ys)) / 2 - img.height / 2) < 12
    if not centred:
        return 'other'
    if w >= 30 and h <= 24:
        return 'not-init'
    if w <= 26 and h <= 26:
        return 'spinner'
    return 'other'


def light_share(img):
    """The share of light pixels (every channel above 200), sampled on a grid of 4 pixels."""
    samples = [img.pixel(x, y) for y in range(0, img.height, 4) for x in range(0, img.width, 4)]
    return sum(min(c) > 200 for c in samples) / len(samples)


def window_shows(img):
    """Xvfb's root window is a weave of black and white pixels; the window's background is even."""
    x, y = 20, img.height - 20
    return img.pixel(x, y) == img.pixel(x + 1, y) == img.pixel(x, y + 1)


def tooltip(img, px, py):
    """The top-left of the first white 20 × 8 block within 60 pixels right of and below (px, py)."""
    for y in range(py, min(py + 60, img.height - 8)):
        for x in range(px, min(px + 60, img.width - 20)):
            if all(min(img.pixel(x + dx, y + dy)) > 245 for dx in range(0, 20, 4) for dy in range(0, 8, 2)):
                return x, y
    return None


def corner(img):
    """The box of the exactly magenta pixels around the first one found, row by row. Exact colour:
    a blurred (scaled up) square has none at its edges, and a rounded window corner may take one."""
    magenta = (255, 0, 255)
    for y in range(img.height):
        for x in range(img.width):
            if img.pixel(x, y) == magenta:
                near = [(i, j) for j in range(y, min(y + 40, img.height))
                        for i in range(max(x - 8, 0), min(x + 40, img.width))
                        if img.pixel(i, j) == magenta]
                xs, ys = [i for i, _ in near], [j for _, j in near]
                return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    return None


def geometry_of(text):
    return tuple(int(v) for v in text.split(','))


def main():
    command = sys.argv[1]
    if command == 'watch':
        geometry, out, seconds = geometry_of(sys.argv[2]), sys.argv[3], float(sys.argv[4])
        grab = grabber(geometry)
        seen = []
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            img, data, stride = grab()
            p = phase(img)
            if not seen or seen[-1] != p:
                seen.append(p)
                with open(os.path.join(out, 'phases'), 'a') as f:
                    f.write(p + '\n')
                if not os.path.exists(os.path.join(out, p + '.ppm')):
                    save_ppm(os.path.join(out, p + '.ppm'), data, stride, geometry[2], geometry[3])
            if p == 'page':
                break
            time.sleep(0.005)
        print(' '.join(seen))
    elif command == 'light':
        geometry, out, seconds = geometry_of(sys.argv[2]), sys.argv[3], float(sys.argv[4])
        grab = grabber(geometry)
        lightest = -1
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            img, data, stride = grab()
            if phase(img) == 'page':
                print('page', flush=True)
                break
            if not window_shows(img):
                continue
            share = light_share(img)
            print('%.3f' % share, flush=True)
            if share > lightest:
                lightest = share
                save_ppm(os.path.join(out, 'lightest.ppm'), data, stride, geometry[2], geometry[3])
            time.sleep(0.005)
    elif command == 'phase':
        print(phase(load_ppm(sys.argv[2], geometry_of(sys.argv[3]))))
    elif command == 'tooltip':
        px, py = geometry_of(sys.argv[3])
        found = tooltip(load_ppm(sys.argv[2]), px, py)
        print('%d,%d' % found if found else 'none')
    elif command == 'corner':
        found = corner(load_ppm(sys.argv[2]))
        print('%d,%d,%d,%d' % found if found else 'none')
    else:
        sys.exit(__doc__)


if __name__ == '__main__':
    main()
