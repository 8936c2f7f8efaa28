"""CPU per second of one subject and every process under it, on a page that logs "loaded" to the
fake service: visible, minimised through the window manager, and restored.
Usage: cpu_use.py --results FILE NAME EVENTS SECONDS COMMAND...   prints one subject's figures
       cpu_use.py --summary FILE                                  prints Quill beside the view"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import process_tree  # noqa: E402

PHASES = ['visible', 'minimised', 'restored']


def tree(root):
    """CPU ms so far of root and of each process under it, by kind."""
    kinds = {'program': 0.0, 'web': 0.0, 'network': 0.0, 'other': 0.0}
    for pid, process in process_tree.tree(root).items():
        name = process.name
        kind = ('program' if pid == root else 'web' if name.startswith('WebKitWebProces') else
                'network' if name.startswith('WebKitNetworkP') else 'other')
        kinds[kind] += process.cpu_ms
    return kinds


def cpu_per_second(root, seconds):
    before, start = tree(root), time.monotonic()
    time.sleep(seconds)
    after, elapsed = tree(root), time.monotonic() - start
    # A process that ended meanwhile takes its time with it; none should here.
    per = {k: max(0.0, after[k] - before[k]) / elapsed for k in before}
    per['total'] = sum(per.values())
    return per


def wait(condition, seconds, what):
    limit = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > limit:
            raise SystemExit(f'cpu_use: timed out waiting for {what}')
        time.sleep(0.05)


def loaded(events_path):
    with open(events_path) as f:
        return any(json.loads(line)['path'] == '/log' and 'loaded' in json.loads(line)['body']
                   for line in f if line.endswith('\n'))


def visible_windows(pid):
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid)],
                           capture_output=True, text=True).stdout.split()
    return found


def main_window(pid):
    def area(w):
        g = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', w], capture_output=True,
                           text=True).stdout
        f = dict(line.split('=', 1) for line in g.split())
        return int(f['WIDTH']) * int(f['HEIGHT'])
    return max(visible_windows(pid), key=area)


def measure(name, events_path, seconds, command):
    subject = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait(lambda: loaded(events_path), 60, 'the page to load')
        wait(lambda: visible_windows(subject.pid), 30, 'the window')
        window = main_window(subject.pid)
        time.sleep(2)  # the page's first frames; nothing is measured here
        figures = {'visible': cpu_per_second(subject.pid, seconds)}
        subprocess.run(['xdotool', 'windowminimize', '--sync', window], check=True, timeout=10)
        time.sleep(1)  # the engine's own throttling sets in
        figures['minimised'] = cpu_per_second(subject.pid, seconds)
        subprocess.run(['xdotool', 'windowactivate', '--sync', window], check=True, timeout=10)
        time.sleep(1)
        figures['restored'] = cpu_per_second(subject.pid, seconds)
    finally:
        subject.terminate()
        subject.wait()
    return figures


def show(name, figures):
    for phase in PHASES:
        f = figures[phase]
        print(f'{name:18} {phase:9} {f["total"]:6.1f} ms/s  (program {f["program"]:5.1f}, '
              f'web {f["web"]:5.1f}, network {f["network"]:4.1f}, other {f["other"]:4.1f})')


def main():
    if sys.argv[1] == '--summary':
        results = json.load(open(sys.argv[2]))
        quill, view = results['quill'], results['plain WebKit view']
        for phase in PHASES:
            q, v = quill[phase]['total'], view[phase]['total']
            ratio = f'{q / v:5.2f}' if v > 0 else '  n/a'
            print(f'{phase:9} Quill {q:6.1f} ms/s, plain view {v:6.1f} ms/s, ratio {ratio}')
        return
    _, path, name, events_path, seconds = sys.argv[1:6]
    figures = measure(name, events_path, float(seconds), sys.argv[6:])
    show(name, figures)
    results = json.load(open(path)) if os.path.exists(path) else {}
    results[name] = figures
    json.dump(results, open(path, 'w'))


if __name__ == '__main__':
    main()
