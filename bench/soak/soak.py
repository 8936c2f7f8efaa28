"""Soak: the real program reloads its page RELOADS times (the page does it itself), then takes
MOVES pointer moves from the X server (XTEST); the resident memory of the program and of the
engine's processes after the run is set beside the figure after the first 50 reloads.
Usage: soak.py EVENTS RELOADS MOVES COMMAND...   Prints the figures and the ratio to the target."""
import ctypes
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import process_tree  # noqa: E402

events_path, reloads, moves = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
command = sys.argv[4:]
WINDOW = (440, 162)  # the window's corner on the 1280 × 1024 screen

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
display = x11.XOpenDisplay(None)


def records():
    with open(events_path) as f:
        return [json.loads(line) for line in f if line.endswith('\n')]


def page_loads():
    return sum(1 for r in records() if r['method'] == 'GET' and r['path'].startswith('/fr/'))


def wait(condition, seconds, what):
    limit = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > limit:
            raise SystemExit(f'soak: timed out waiting for {what}')
        time.sleep(0.05)


def memory(pid):
    """Resident MB of the program and of everything it started (the engine's processes)."""
    procs = process_tree.tree(pid)
    own = procs[pid].rss_kb if pid in procs else 0
    return own / 1024, (sum(p.rss_kb for p in procs.values()) - own) / 1024


program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    started = time.monotonic()
    wait(lambda: page_loads() >= 50, 600, 'the first 50 loads')
    early = memory(program.pid)
    wait(lambda: page_loads() >= reloads + 1, 3600, f'{reloads} reloads')
    reloaded = time.monotonic()
    time.sleep(1)  # the last load's frame; nothing is measured here
    x, y = WINDOW
    for i in range(moves):
        xtst.XTestFakeMotionEvent(display, -1, x + 50 + i % 300, y + 100 + (i // 300) % 500, 0)
        if i % 10 == 0:  # about as fast as a quick hand: a few moves per millisecond
            x11.XSync(display, 0)
            time.sleep(0.002)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x11.XSync(display, 0)
    wait(lambda: any(r['path'] == '/log' for r in records()), 120, 'the moves count')
    counted = json.loads([r for r in records() if r['path'] == '/log'][-1]['body'])['moves']
    late = memory(program.pid)
    print(f'{reloads} reloads in {reloaded - started:.0f} s; {moves} pointer moves sent, '
          f'the page saw {counted} (the engine merges the moves within one frame)')
    for name, before, after in (('program', early[0], late[0]),
                                ("engine's processes", early[1], late[1]),
                                ('total', sum(early), sum(late))):
        print(f'RSS of the {name:<18}: {before:7.1f} MB after 50 reloads, {after:7.1f} MB after '
              f'the run: {after / before:5.3f} (target: at most 1.10)')
finally:
    program.terminate()
    program.wait()
