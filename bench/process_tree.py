"""A bench subject's processes, read from /proc: the subject and every process it started, with the
CPU time each has used so far and its resident memory."""
import os
from typing import NamedTuple

TICK_MS = 1000 / os.sysconf('SC_CLK_TCK')
PAGE_SIZE_KB = os.sysconf('SC_PAGE_SIZE') // 1024


class Process(NamedTuple):
    parent: int
    name: str
    cpu_ms: float
    rss_kb: int


def processes():
    """pid -> Process of every process."""
    out = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as f:
                line = f.read()
        except OSError:
            continue  # gone meanwhile
        # The name is in parentheses and may hold spaces or parentheses itself.
        name = line[line.index('(') + 1:line.rindex(')')]
        fields = line[line.rindex(')') + 2:].split()
        # After the name: state, ppid, ...; utime and stime the 12th and 13th, rss the 22nd.
        cpu_ms = (int(fields[11]) + int(fields[12])) * TICK_MS
        out[int(entry)] = Process(int(fields[1]), name, cpu_ms, int(fields[21]) * PAGE_SIZE_KB)
    return out


def tree(root):
    """pid -> Process of root and of every process below it that is still there."""
    procs = processes()
    ours, grew = {root}, True
    while grew:
        grew = False
        for pid, process in procs.items():
            if process.parent in ours and pid not in ours:
                ours.add(pid)
                grew = True
    return {pid: procs[pid] for pid in ours & procs.keys()}


def by_name(procs, root, value):
    """value(process) summed by process name, root's own under "program"."""
    sums = {}
    for pid, process in procs.items():
        name = 'program' if pid == root else process.name
        sums[name] = sums.get(name, 0.0) + value(process)
    return sums
