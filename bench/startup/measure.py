"""Starts one subject and measures it from outside: start to the window's first frame, start to the
test page's first frame, and the total PSS of the subject and all its processes once the page is
shown. Usage: measure.py NAME X,Y,W,H COMMAND...  Prints one line of figures."""
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'e2e'))
import screen  # noqa: E402


def tree(pid):
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            try:
                stat = open('/proc/%s/stat' % entry).read()
                ppid = int(stat[stat.rindex(')') + 2:].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except OSError:
                pass
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        found.append(p)
        todo.extend(children.get(p, []))
    return found


def pss_mb(pid):
    total = 0
    for p in tree(pid):
        try:
            for line in open('/proc/%d/smaps_rollup' % p):
                if line.startswith('Pss:'):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def shows_page(img):
    band, body = (0, 128, 255), (26, 35, 126)
    samples = [img.pixel(x, y) for y in range(0, img.height, 10) for x in range(0, img.width, 10)]
    return any(screen.near(c, band, 20) for c in samples) and any(screen.near(c, body, 20) for c in samples)


def read_trace(stream, into):
    """Collects the program's start-up steps ("Start-up: STEP at T ms", on the monotonic clock)."""
    for line in stream:
        m = re.search(r'Start-up: (.*) at ([\d.]+) ms', line.decode(errors='replace'))
        if m:
            into.append((float(m.group(2)), m.group(1)))


def main():
    name, geometry, command = sys.argv[1], screen.geometry_of(sys.argv[2]), sys.argv[3:]
    grab = screen.grabber(geometry)
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    trace = []
    threading.Thread(target=read_trace, args=(process.stderr, trace), daemon=True).start()
    first_frame = page = None
    while time.monotonic() - start < 60 and page is None:
        img, _, _ = grab()
        now = (time.monotonic() - start) * 1000
        if first_frame is None and any(max(img.pixel(x, y)) > 0 for y in range(0, img.height, 20)
                                       for x in range(0, img.width, 20)):
            first_frame = now
        if shows_page(img):
            page = now
        time.sleep(0.002)
    time.sleep(2)  # let the page settle before the memory is counted
    pss = pss_mb(process.pid)
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()

    def ms(v):
        return '%7.0f ms' % v if v is not None else '   never  '
    print('%-22s first window frame %s   page first frame %s   PSS %6.0f MB' %
          (name, ms(first_frame), ms(page), pss), flush=True)
    for at, step in sorted(trace):
        print('%-22s   %7.1f ms  %s' % ('', at - start * 1000, step), flush=True)
    return first_frame, page


if __name__ == '__main__':
    main()
