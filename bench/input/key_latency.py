"""An X key press (XTEST) to the page's keydown, for one subject showing bench/input/key_page.html
at 440,162. Usage: key_latency.py NAME EVENTS PRESSES COMMAND...  Prints one line of figures."""
import ctypes
import json
import statistics
import subprocess
import sys
import time

name, events_path, presses = sys.argv[1], sys.argv[2], int(sys.argv[3])
command = sys.argv[4:]

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
for f in (x11.XFlush, x11.XSync):
    f.argtypes = [ctypes.c_void_p] + ([ctypes.c_int] if f is x11.XSync else [])
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
display = x11.XOpenDisplay(None)
key_a = x11.XKeysymToKeycode(display, 0x61)


def page_events(offset=[0], seen=[]):
    with open(events_path) as f:
        f.seek(offset[0])
        for line in f:
            if not line.endswith('\n'):
                break
            offset[0] += len(line.encode())
            record = json.loads(line)
            if record['path'] == '/log':
                seen.append(json.loads(record['body']))
    return seen


def wait(condition, seconds):
    limit = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > limit:
            raise SystemExit(f'{name}: timed out')
        time.sleep(0.001)


subject = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    wait(lambda: any(e['ev'] == 'loaded' for e in page_events()), 60)
    time.sleep(1)  # the first frame on screen; nothing is measured here
    xtst.XTestFakeMotionEvent(display, -1, 440 + 150, 162 + 120, 0)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    latencies = []
    for _ in range(presses):
        before = len([e for e in page_events() if e['ev'] == 'keydown'])
        pressed = time.time() * 1000
        xtst.XTestFakeKeyEvent(display, key_a, 1, 0)
        x11.XFlush(display)
        wait(lambda: len([e for e in page_events() if e['ev'] == 'keydown']) > before, 10)
        latencies.append([e for e in page_events() if e['ev'] == 'keydown'][-1]['at'] - pressed)
        xtst.XTestFakeKeyEvent(display, key_a, 0, 0)
        x11.XFlush(display)
        time.sleep(0.02)
    print('%-18s X key press to keydown: median %5.2f ms, max %6.2f ms (%d presses)' %
          (name, statistics.median(latencies), max(latencies), presses))
finally:
    subject.terminate()
    subject.wait()
