"""Starts one subject and measures it from outside: start to the window's first frame and to the
test page's first frame on screen, with the total PSS of the subject and all its processes 2 s
after that frame; with --events (the fake service's record), also start to the page's load event
reaching the fake service (the page posts "/loaded" from it), with the total PSS 5 s after that.
Usage: measure.py [--wait-ms MS] [--results FILE] [--events FILE] [--mappings N] NAME X,Y,W,H
COMMAND...   Prints one line of figures, the PSS of each process, and the subject's own start-up
trace when it logs one; with --mappings, the N largest mappings of each process of 5 MB or more.
--wait-ms is a wait of the subject's own before it loads the page, left out of the page's figures;
--results appends the figures to FILE as one JSON line, for summary.py."""
import argparse
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'e2e'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import screen  # noqa: E402
import mappings  # noqa: E402
import process_tree  # noqa: E402


def pss_by_process(pid):
    """PSS in MB of the subject and each process below it, by process name."""
    by_name = {}
    for p, process in process_tree.tree(pid).items():
        try:
            for line in open('/proc/%d/smaps_rollup' % p):
                if line.startswith('Pss:'):
                    name = process.name
                    by_name[name] = by_name.get(name, 0) + int(line.split()[1]) / 1024
        except OSError:
            pass
    return by_name


def shows_page(img):
    band, body = (0, 128, 255), (26, 35, 126)
    samples = [img.pixel(x, y) for y in range(0, img.height, 10) for x in range(0, img.width, 10)]
    return any(screen.near(c, band, 20) for c in samples) and any(screen.near(c, body, 20) for c in samples)


def loaded(events_path, skip):
    """Whether the fake service has recorded the page's load since its first `skip` records."""
    with open(events_path) as f:
        lines = [line for line in f if line.endswith('\n')][skip:]
    return any(json.loads(line)['path'] == '/loaded' for line in lines)


def read_trace(stream, into):
    """Collects the program's start-up steps ("Start-up: STEP at T ms", on the monotonic clock)."""
    for line in stream:
        m = re.search(r'Start-up: (.*) at ([\d.]+) ms', line.decode(errors='replace'))
        if m:
            into.append((float(m.group(2)), m.group(1)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--wait-ms', type=float, default=0)
    parser.add_argument('--results')
    parser.add_argument('--events')
    parser.add_argument('--terminate', help='the name of the process to end, else the subject')
    parser.add_argument('--mappings', type=int, default=0,
                        help='print the PSS of the N largest mappings of each process')
    parser.add_argument('name')
    parser.add_argument('geometry')
    parser.add_argument('command', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    name, geometry, command = args.name, screen.geometry_of(args.geometry), args.command
    grab = screen.grabber(geometry)
    earlier = 0
    if args.events:
        with open(args.events) as f:
            earlier = sum(1 for line in f if line.endswith('\n'))
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    trace = []
    threading.Thread(target=read_trace, args=(process.stderr, trace), daemon=True).start()
    first_frame = page = load = None
    while time.monotonic() - start < 60 and (page is None or (args.events and load is None)):
        img, _, _ = grab()
        now = (time.monotonic() - start) * 1000
        if first_frame is None and any(max(img.pixel(x, y)) > 0 for y in range(0, img.height, 20)
                                       for x in range(0, img.width, 20)):
            first_frame = now
        if page is None and shows_page(img):
            page = now
        if args.events and load is None and loaded(args.events, earlier):
            load = (time.monotonic() - start) * 1000
        time.sleep(0.002)

    def pss_at(ms):  # the PSS once the page has settled, `ms` after the start
        time.sleep(max(0.0, start + ms / 1000 - time.monotonic()))
        return pss_by_process(process.pid)
    by_process = pss_at((page or now) + 2000)
    tables = []
    if args.mappings:
        for p in process_tree.tree(process.pid):
            try:
                if mappings.pss_by_mapping(p)[1] >= 5 * 1024:
                    tables.append(mappings.table(p, args.mappings))
            except OSError:
                pass
    pss = sum(by_process.values())
    pss_after_load = sum(pss_at(load + 5000).values()) if load is not None else None
    # A wrapper (heaptrack, for one) may not pass the signal on: the process named ends first.
    ending = [p for p, child in process_tree.tree(process.pid).items()
              if args.terminate and child.name == args.terminate]
    for p in ending or [process.pid]:
        os.kill(p, signal.SIGTERM)
    try:
        process.wait(60 if ending else 5)
    except subprocess.TimeoutExpired:
        process.kill()

    if page is not None:
        page -= args.wait_ms
    if load is not None:
        load -= args.wait_ms
    if args.results:
        with open(args.results, 'a') as out:
            out.write(json.dumps({'name': name, 'first window frame': first_frame,
                                  'page first frame': page, 'PSS': pss, 'page load at server': load,
                                  'PSS after load': pss_after_load}) + '\n')

    def ms(v):
        return '%7.0f ms' % v if v is not None else '   never  '
    print('%-22s first window frame %s   page first frame %s   PSS %6.0f MB' %
          (name, ms(first_frame), ms(page), pss) + ('' if not args.events else
          '   page load at server %s   PSS after load %s' % (
              ms(load), '  never' if pss_after_load is None else '%6.0f MB' % pss_after_load)),
          flush=True)
    print('%-22s   PSS by process: %s' % ('', ', '.join(
        '%s %.0f' % (n, v) for n, v in sorted(by_process.items(), key=lambda i: -i[1]))), flush=True)
    for at, step in sorted(trace):
        print('%-22s   %7.1f ms  %s' % ('', at - start * 1000, step), flush=True)
    for t in tables:
        print(t, flush=True)


if __name__ == '__main__':
    main()
