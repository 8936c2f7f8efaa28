"""Scrolling a long page by wheel: each subject in turn shows long_page.html, the X server's wheel
(button 5, through XTEST) turns over its window for SECONDS at about 60 notches a second, and the
page counts the frames that showed a new scroll position. Frames per second, and the CPU of the
subject and all its processes per frame (from the first notch to the page's last report, which
comes 700 ms after its last frame), from a warm-up of each subject and then ROUNDS
alternating rounds; the medians are set beside each other.
Usage: scroll.py EVENTS ROUNDS SECONDS QUILL VIEW URL   (EVENTS: the fake service's record)"""
import ctypes
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import process_tree  # noqa: E402

events_path, rounds, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
quill_command, view_command, view_url = sys.argv[4], sys.argv[5], sys.argv[6]
NOTCH_S = 1 / 60

x11 = ctypes.CDLL('libX11.so.6')
xtst = ctypes.CDLL('libXtst.so.6')
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_ulong]
display = x11.XOpenDisplay(None)


def cpu_ms(root):
    """CPU ms so far of root and every process under it, by process name (root's as "program")."""
    return process_tree.by_name(process_tree.tree(root), root, lambda p: p.cpu_ms)


def logs_since(start, who, ev):
    with open(events_path) as f:
        lines = [line for line in f if line.endswith('\n')][start:]
    bodies = [json.loads(json.loads(line)['body']) for line in lines
              if json.loads(line)['path'] == '/log']
    return [b for b in bodies if b.get('who') == who and b['ev'] == ev]


def wait(condition, seconds, what):
    limit = time.monotonic() + seconds
    while not (found := condition()):
        if time.monotonic() > limit:
            raise SystemExit(f'scroll: timed out waiting for {what}')
        time.sleep(0.05)
    return found


def window_of(pid):
    """The subject's largest visible window: its X, Y, width and height on the screen."""
    def geometry(w):
        out = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', w], capture_output=True,
                             text=True).stdout
        f = dict(line.split('=', 1) for line in out.split())
        return int(f['X']), int(f['Y']), int(f['WIDTH']), int(f['HEIGHT'])
    windows = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid)],
                             capture_output=True, text=True).stdout.split()
    return max((geometry(w) for w in windows), key=lambda g: g[2] * g[3]) if windows else None


def events_count():
    with open(events_path) as f:
        return sum(1 for line in f if line.endswith('\n'))


def scroll_round(who, command):
    start = events_count()
    subject = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait(lambda: logs_since(start, who, 'ready'), 120, f'the page in {who}')
        x, y, w, h = wait(lambda: window_of(subject.pid), 30, f'the window of {who}')
        xtst.XTestFakeMotionEvent(display, -1, x + w // 2, y + h // 2, 0)
        x11.XSync(display, 0)
        before, began = cpu_ms(subject.pid), time.monotonic()
        notches = 0
        while time.monotonic() - began < seconds:
            xtst.XTestFakeButtonEvent(display, 5, 1, 0)
            xtst.XTestFakeButtonEvent(display, 5, 0, 0)
            x11.XSync(display, 0)
            notches += 1
            time.sleep(max(0.0, began + notches * NOTCH_S - time.monotonic()))
        wheeled = time.monotonic()
        # The engine may still be drawing the notches it has queued: the page's latest report (it
        # reports 700 ms after each pause) is the final one once 3 s pass without another. The
        # CPU is read as each report comes, so that the quiet afterwards is not counted.
        reports, seen, cpu, elapsed = 0, wheeled, {}, 0.0
        while time.monotonic() - max(seen, wheeled) < 3:
            if time.monotonic() - wheeled > 30:
                raise SystemExit(f'scroll: the page in {who} kept scrolling 30 s after the wheel')
            found = logs_since(start, who, 'scrolled')
            if len(found) > reports:
                reports, seen, report = len(found), time.monotonic(), found[-1]
                now = cpu_ms(subject.pid)
                cpu = {n: ms - before.get(n, 0.0) for n, ms in now.items()}
                elapsed = seen - began
            time.sleep(0.05)
        if not reports:
            raise SystemExit(f'scroll: the page in {who} did not scroll')
    finally:
        subject.terminate()
        subject.wait()
    fps = report['frames'] / report['seconds'] if report['seconds'] else 0
    total = sum(cpu.values())
    return {'fps': fps, 'cpu per frame': total / max(1, report['frames']),
            'frames': report['frames'], 'cpu per second': total / elapsed, 'notches': notches,
            'y': report['y'], 'split': {n: ms / elapsed for n, ms in cpu.items() if ms > 0}}


def load():
    return ' '.join(open('/proc/loadavg').read().split()[:3])


def main():
    subjects = {'quill': [quill_command], 'view': [view_command, view_url]}
    names = {'quill': 'Quill', 'view': 'plain view'}
    results = {who: [] for who in subjects}
    for n in range(rounds + 1):
        for who, command in subjects.items():
            r = scroll_round(who, command)
            label = 'warm-up' if n == 0 else f'round {n}'
            print(f'{label:8} {names[who]:10} {r["fps"]:5.1f} frames/s ({r["frames"]} frames, '
                  f'{r["notches"]} notches, to {r["y"]:.0f} px), {r["cpu per frame"]:5.1f} ms CPU '
                  f'per frame, {r["cpu per second"]:6.1f} ms/s  (load {load()})', flush=True)
            print(' ' * 20 + 'CPU ms/s by process: ' + ', '.join(
                f'{n} {v:.0f}' for n, v in sorted(r['split'].items(), key=lambda i: -i[1])),
                flush=True)
            if n:
                results[who].append(r)
    print(f'== medians of {rounds} rounds (goal: Quill at least the view\'s frame rate, at most '
          f'its CPU per frame; load {load()})')
    q = {k: statistics.median(r[k] for r in results['quill']) for k in ('fps', 'cpu per frame')}
    v = {k: statistics.median(r[k] for r in results['view']) for k in ('fps', 'cpu per frame')}
    print(f'frames per second   Quill {q["fps"]:5.1f}   plain view {v["fps"]:5.1f}   ratio '
          f'{q["fps"] / v["fps"]:4.2f} (goal: at least 1.00)')
    print(f'CPU per frame       Quill {q["cpu per frame"]:5.1f} ms   plain view '
          f'{v["cpu per frame"]:5.1f} ms   ratio {q["cpu per frame"] / v["cpu per frame"]:4.2f} '
          f'(goal: at most 1.00)')


if __name__ == '__main__':
    main()
