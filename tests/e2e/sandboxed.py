"""Whether the web processes of a program run in the engine's sandbox: each has bwrap among its
ancestors, and a file planted outside what the sandbox shows is not there for it.
Usage: sandboxed.py PID PLANTED_FILE; exits 0 when every web process of PID holds, and there is one."""
import os
import sys


def processes():
    found = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index('(') + 1:stat.rindex(')')]
        parent = int(stat[stat.rindex(')') + 2:].split()[1])
        found[int(entry)] = (name, parent)
    return found


def ancestors(pid, table):
    while pid in table and pid > 1:
        pid = table[pid][1]
        yield pid


def main():
    program, planted = int(sys.argv[1]), sys.argv[2]
    table = processes()
    web = [pid for pid, (name, _) in table.items()
           if name.startswith('WebKitWebProces') and program in ancestors(pid, table)]
    ok = bool(web)
    for pid in web:
        in_bwrap = any(table[a][0] == 'bwrap' for a in ancestors(pid, table) if a in table)
        sees = os.path.exists(f'/proc/{pid}/root{planted}')
        print(f'web process {pid}: in bwrap {in_bwrap}, sees {planted}: {sees}', file=sys.stderr)
        ok = ok and in_bwrap and not sees
    sys.exit(0 if ok else 1)


main()
