"""Sets the first subject's figures beside each other subject's, from the JSON lines measure.py
--results wrote in one run: each figure, then its ratio to each alternative (below 1: the first
subject needs less). Usage: summary.py RESULTS_FILE"""
import json
import sys

UNITS = {'first window frame': 'ms', 'page first frame': 'ms', 'PSS': 'MB'}


def main():
    runs = [json.loads(line) for line in open(sys.argv[1]) if line.strip()]
    ours, others = runs[0], runs[1:]
    for figure, unit in UNITS.items():
        cells = ['%-20s %s %6.0f %s' % (figure, ours['name'], ours[figure] or 0, unit)]
        for other in others:
            theirs = other[figure]
            ratio = '%.2f x' % (ours[figure] / theirs) if ours[figure] and theirs else 'n/a'
            cells.append('%s %6.0f %s (ratio %s)' % (other['name'], theirs or 0, unit, ratio))
        print('   '.join(cells), flush=True)


if __name__ == '__main__':
    main()
