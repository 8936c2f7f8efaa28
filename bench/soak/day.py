"""A day of use, shortened to TOTAL minutes: Quill and the plain WebKit view side by side on the
same chat-like page (day_page.html), each in its own window of one X server. The resident memory
of every process of each subject after TOTAL minutes is set beside the figure after EARLY minutes,
and the CPU per second of each subject between the two beside the plain view's; a line every five
minutes shows the run going. Usage: day.py EVENTS NOTIFICATIONS TOTAL EARLY QUILL VIEW URL
(EVENTS: the fake service's record; NOTIFICATIONS: the notification server's.)"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import process_tree  # noqa: E402

events_path, notifications_path = sys.argv[1], sys.argv[2]
total_s, early_s = float(sys.argv[3]) * 60, float(sys.argv[4]) * 60
quill_command, view_command, view_url = sys.argv[5], sys.argv[6], sys.argv[7]
VIEW_PLACE = ('20', '162')  # beside Quill's window (440, 162 on the 1280 × 1024 screen)


def snapshot(root):
    """CPU ms so far and resident MB of root and every process under it, by process name (the
    program's own under "program")."""
    procs = process_tree.tree(root)
    return {'cpu': process_tree.by_name(procs, root, lambda p: p.cpu_ms),
            'rss': process_tree.by_name(procs, root, lambda p: p.rss_kb / 1024),
            'at': time.monotonic()}


def records(path):
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.endswith('\n')]
    except FileNotFoundError:
        return []


def page_logs(who):
    found = []
    for r in records(events_path):
        if r['path'] == '/log':
            body = json.loads(r['body'])
            if body.get('who') == who:
                found.append(body)
    return found


def notifications(who):
    return sum(1 for r in records(notifications_path)
               if r['call'] == 'Notify' and r['body'].startswith(who + ':'))


def wait(condition, seconds, what):
    limit = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > limit:
            raise SystemExit(f'day: timed out waiting for {what}')
        time.sleep(0.1)


def cpu_per_second(before, after):
    elapsed = after['at'] - before['at']
    per = {n: max(0.0, after['cpu'].get(n, 0) - before['cpu'].get(n, 0)) / elapsed
           for n in after['cpu']}
    return sum(per.values()), per


def load():
    return ' '.join(open('/proc/loadavg').read().split()[:3])


def page_state(who):
    logs = page_logs(who)
    last = logs[-1] if logs else {}
    return (f'{who}: page at {last.get("seconds", 0)} s, {last.get("messages", 0)} messages, '
            f'{last.get("images", 0)} images, {last.get("posts", 0)} posts '
            f'({last.get("acks", 0)} answered), {last.get("shown", 0)} notifications shown, '
            f'{notifications(who)} at the server')


def main():
    subjects = {'quill': subprocess.Popen([quill_command], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL),
                'view': subprocess.Popen([view_command, view_url], stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)}
    names = {'quill': 'Quill', 'view': 'plain view'}
    try:
        for who in subjects:
            wait(lambda: any(b['ev'] == 'loaded' for b in page_logs(who)), 120,
                 f'the page to load in {names[who]}')
            print(f'{names[who]}: page loaded, notifications '
                  f'{[b for b in page_logs(who) if b["ev"] == "loaded"][0]["permission"]}',
                  flush=True)
        # The view opens where Quill's window is; it moves beside it so that both are seen whole.
        window = subprocess.run(['xdotool', 'search', '--sync', '--onlyvisible', '--pid',
                                 str(subjects['view'].pid)], capture_output=True, text=True,
                                timeout=30).stdout.split()[0]
        subprocess.run(['xdotool', 'windowmove', window, *VIEW_PLACE], check=True, timeout=10)
        start = time.monotonic()
        time.sleep(early_s)
        early = {who: snapshot(p.pid) for who, p in subjects.items()}
        early_load = load()
        print(f'== after {early_s / 60:.0f} min (load average {early_load})', flush=True)
        while time.monotonic() - start < total_s:
            time.sleep(min(300, total_s - (time.monotonic() - start)))
            now = {who: snapshot(p.pid) for who, p in subjects.items()}
            for who in subjects:
                print(f'{(time.monotonic() - start) / 60:5.1f} min  {names[who]:10}  RSS '
                      f'{sum(now[who]["rss"].values()):6.1f} MB, CPU '
                      f'{cpu_per_second(early[who], now[who])[0]:6.1f} ms/s since '
                      f'{early_s / 60:.0f} min  (load {load()})', flush=True)
        late = {who: snapshot(p.pid) for who, p in subjects.items()}
        for who, p in subjects.items():
            if p.poll() is not None:
                print(f'{names[who]} ended during the run (status {p.returncode})')
    finally:
        for p in subjects.values():
            p.terminate()
        for p in subjects.values():
            p.wait()

    print(f'== RSS after {total_s / 60:.0f} min beside after {early_s / 60:.0f} min '
          f'(target: at most 1.10; load average {load()})')
    for who in subjects:
        before, after = early[who]['rss'], late[who]['rss']
        for name in sorted(after, key=lambda n: -after[n]) + ['total']:
            b = sum(before.values()) if name == 'total' else before.get(name, 0)
            a = sum(after.values()) if name == 'total' else after[name]
            ratio = f'{a / b:5.3f}' if b else '  new'
            print(f'{names[who]:10}  {name:18} {b:7.1f} MB -> {a:7.1f} MB  {ratio}')
    print(f'== CPU per second from {early_s / 60:.0f} to {total_s / 60:.0f} min '
          f'(target: Quill at most the view\'s)')
    totals = {}
    for who in subjects:
        totals[who], per = cpu_per_second(early[who], late[who])
        print(f'{names[who]:10}  {totals[who]:6.1f} ms/s  (' + ', '.join(
            f'{n} {v:.1f}' for n, v in sorted(per.items(), key=lambda i: -i[1]) if v >= 0.05) + ')')
    if totals['view']:
        print(f'Quill / plain view: {totals["quill"] / totals["view"]:5.2f} (target: at most 1.00)')
    print('== what each page did')
    for who in subjects:
        print(page_state(who))


if __name__ == '__main__':
    main()
