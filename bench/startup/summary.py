"""Sets the first subject's figures beside each other subject's, from the JSON lines measure.py
--results wrote in one run: the median of each subject's rounds for each figure, then its ratio to
each alternative (below 1: the first subject needs less), with the goal for that ratio where there
is one. Usage: summary.py RESULTS_FILE"""
import json
import statistics
import sys

# Figure, unit, and the goal of the first subject's ratio to each alternative named.
FIGURES = [
    ('first window frame', 'ms', {'plain WebKit view': 0.5}),
    ('page first frame', 'ms', {'plain WebKit view': 0.75}),
    ('page load at server', 'ms', {'plain WebKit view': 0.75}),
    ('PSS', 'MB', {'plain WebKit view': 0.7, 'chromium --app': 0.5}),
    ('PSS after load', 'MB', {'plain WebKit view': 0.7, 'chromium --app': 0.5}),
]


def medians(runs):
    """name -> figure -> median of its rounds (None if a round never got there)."""
    by_name = {}
    for run in runs:
        by_name.setdefault(run['name'], []).append(run)
    out = {}
    for name, rounds in by_name.items():
        out[name] = {}
        for figure, _, _ in FIGURES:
            values = [r.get(figure) for r in rounds]
            out[name][figure] = None if None in values else statistics.median(values)
        out[name]['rounds'] = len(rounds)
    return out


def main():
    runs = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    figures = medians(runs)
    names = list(figures)
    ours, others = names[0], names[1:]
    print('medians of %s rounds each' % ', '.join('%d' % figures[n]['rounds'] for n in names))
    for figure, unit, goals in FIGURES:
        if all(figures[n][figure] is None for n in names):
            continue  # a run that did not measure it
        mine = figures[ours][figure]
        cells = ['%-20s %s %6.0f %s' % (figure, ours, mine or 0, unit)]
        for other in others:
            theirs = figures[other][figure]
            ratio = mine / theirs if mine and theirs else None
            goal = goals.get(other)
            verdict = ''
            if goal is not None:
                verdict = ', goal at most %.2f: %s' % (
                    goal, 'n/a' if ratio is None else 'met' if ratio <= goal else 'not met')
            cells.append('%s %6.0f %s (ratio %s%s)' % (
                other, theirs or 0, unit, 'n/a' if ratio is None else '%.2f x' % ratio, verdict))
        print('   '.join(cells), flush=True)


if __name__ == '__main__':
    main()
