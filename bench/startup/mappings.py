"""Where a process's memory goes: its PSS summed by mapping from /proc/PID/smaps, each shared
library and file under its own name, the heap, the stacks and the anonymous mappings apart, the
largest first, with the private part beside it (the pages no other process maps: a library's PSS
also falls as other programs on the machine map it, its private part does not).
Usage: mappings.py [--top N] PID... (one table per process)."""
import argparse
import os
import re


def kind_of(path):
    """The name a mapping is counted under: [heap], [stack], anon, a file's base name."""
    if not path:
        return 'anon'
    if path.startswith('[stack'):
        return '[stack]'
    if path.startswith('['):
        return path  # [heap], [vdso], [anon:NAME] ...
    if path.startswith('/memfd:') or path.startswith('/dev/'):
        return path.split(' (deleted)')[0]
    return os.path.basename(path.split(' (deleted)')[0])


def pss_by_mapping(pid, field='Pss'):
    """PSS in kB by mapping name, and the process's total; `field` 'Private' for the private part."""
    by_name, name = {}, None
    header = re.compile(r'^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$')
    for line in open('/proc/%d/smaps' % pid):
        m = header.match(line)
        if m:
            name = kind_of(m.group(1).strip())
        elif line.startswith(field + ':') or (field == 'Private' and line.startswith('Private_')):
            by_name[name] = by_name.get(name, 0) + int(line.split()[1])
    return by_name, sum(by_name.values())


def table(pid, top, label=None):
    by_name, total = pss_by_mapping(pid)
    private, private_total = pss_by_mapping(pid, 'Private')
    comm = open('/proc/%d/comm' % pid).read().strip()
    lines = ['%s (pid %d): PSS %.1f MB, private %.1f MB' % (label or comm, pid, total / 1024,
                                                          private_total / 1024),
             '  %8s     %8s' % ('PSS', 'private')]
    ranked = sorted(by_name.items(), key=lambda i: -i[1])
    for name, kb in ranked[:top]:
        lines.append('  %8.1f MB  %8.1f MB  %s' % (kb / 1024, private.get(name, 0) / 1024, name))
    rest = sum(kb for _, kb in ranked[top:])
    rest_private = sum(private.get(name, 0) for name, _ in ranked[top:])
    lines.append('  %8.1f MB  %8.1f MB  (%d other mappings)' % (rest / 1024, rest_private / 1024,
                                                           max(0, len(ranked) - top)))
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--top', type=int, default=15)
    parser.add_argument('pids', type=int, nargs='+')
    args = parser.parse_args()
    for pid in args.pids:
        print(table(pid, args.top), flush=True)


if __name__ == '__main__':
    main()
