#!/usr/bin/python3
"""What a screen reader finds in the real program, through AT-SPI: the window's own parts while
the page is being set up, then the page's tree inside the program's window, where it is drawn,
with its focus and its text following real X input; and what Orca says as the user tabs on.

Usage: a11y_tree.py PROGRAM_PID ORCA_LOG (the debug log of a running Orca, which holds its
speech). Debian's interpreter: pyatspi is its package. Prints one line per check and exits 1 if
any failed."""
import re
import subprocess
import sys

import pyatspi

from atspi_walk import descendants, extents, program_with_pid, wait_for

program_pid = int(sys.argv[1])
orca_log = sys.argv[2]
failures = 0


def check(what, holds):
    global failures
    print(('ok: ' if holds else 'FAIL: ') + what, flush=True)
    if not holds:
        failures += 1


def find(root, role, name=None):
    for a in descendants(root):
        if a.getRole() == role and (name is None or a.name == name):
            return a
    return None


def has(accessible, state):
    return accessible.getState().contains(state)


def near(got, wanted, tolerance=2):
    return all(abs(g - w) <= tolerance for g, w in zip(got, wanted))


def window_id():
    out = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(program_pid),
                          '--class', '^org\\.quill\\.Quill$'], capture_output=True, text=True)
    ids = out.stdout.split()
    return ids[0] if ids else None


def window_origin(wid):
    out = subprocess.run(['xdotool', 'getwindowgeometry', '--shell', wid], capture_output=True,
                         text=True).stdout
    values = dict(line.split('=', 1) for line in out.split())
    return int(values['X']), int(values['Y'])


def ancestors(accessible):
    chain = []
    while accessible is not None and len(chain) < 60:
        chain.append(accessible)
        accessible = accessible.parent
    return chain


def spoken():
    """Everything Orca has said so far, one utterance an item."""
    with open(orca_log, errors='replace') as log:
        return re.findall(r"SPEECH OUTPUT: '(.*?)' ?\{", log.read())


def says(before, words):
    """Whether Orca has said `words` (within one utterance) since it had said `before` things."""
    return any(words in said for said in spoken()[before:])


def frames(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


# Events as a screen reader hears them: the focus and the text the page reports.
events = []
pyatspi.Registry.registerEventListener(events.append, 'object:state-changed:focused',
                                       'object:text-changed:insert', 'object:text-caret-moved')


def focus_event_on(accessible):
    return any(e.type == 'object:state-changed:focused' and e.detail1 == 1 and e.source == accessible
               for e in events)


app = wait_for(30, lambda: program_with_pid(program_pid))
check('the program is on the accessibility bus', app is not None)
if app is None:
    sys.exit(1)

# While the page is being set up: a busy "Loading" animation, then the page.
spinner = wait_for(30, lambda: find(app, pyatspi.ROLE_ANIMATION, 'Loading'))
check('the start-up spinner is an animation named "Loading"', spinner is not None)
check('which is busy', spinner is not None and has(spinner, pyatspi.STATE_BUSY))

# The window buttons, named as their tooltips.
for name in ['Minimise', 'Maximise', 'Close']:
    button = find(app, pyatspi.ROLE_PUSH_BUTTON, name)
    check(f'the window button "{name}" is a named push button', button is not None)

document = wait_for(60, lambda: find(app, pyatspi.ROLE_DOCUMENT_WEB, 'Connexion'))
check('the page\'s document is in the program\'s tree', document is not None)
if document is None:
    sys.exit(1)
windows = frames(app)
check('the program shows one window, the program\'s', len(windows) == 1)
frame = windows[0] if windows else None
check('named "Quill"', frame is not None and frame.name == 'Quill')
chain = ancestors(document)
check('the document lies inside that window', frame in chain and app in chain)

# The login form, with its names, where it is drawn.
wid = wait_for(10, window_id)
check('the program\'s window is on the X server', wid is not None)
if wid is None:
    sys.exit(1)
wx, wy = window_origin(wid)
form = [
    ('user entry', pyatspi.ROLE_ENTRY, 'Identifiant', (40, 150, 300, 40)),
    ('password field', pyatspi.ROLE_PASSWORD_TEXT, 'Mot de passe', (40, 220, 300, 40)),
    ('submit button', pyatspi.ROLE_PUSH_BUTTON, 'Se connecter', (40, 290, 300, 40)),
]
found = {}
for what, role, name, _ in form:
    found[what] = wait_for(10, lambda: find(document, role, name))
    check(f'the {what} "{name}"', found[what] is not None)


def extents_match(origin):
    def holds():
        ox, oy = origin
        return all(found[what] is not None and
                   near(extents(found[what]), (ox + x, oy + y, w, h)) and
                   near(extents(found[what], pyatspi.WINDOW_COORDS), (x, y, w, h))
                   for what, _, _, (x, y, w, h) in form)
    return holds


check('each field\'s place is where it is drawn in the window',
      wait_for(5, extents_match((wx, wy))))
for what, _, _, (x, y, w, h) in form:
    if found[what] is not None:
        print(f'   {what}: {extents(found[what])}, in the window at {wx},{wy}')

# Moved, the window takes the page's places with it.
subprocess.run(['xdotool', 'windowmove', '--sync', wid, str(wx - 300), str(wy + 50)], check=True)
moved = window_origin(wid)
check('after the window moves, the places follow it', wait_for(5, extents_match(moved)))
subprocess.run(['xdotool', 'windowmove', '--sync', wid, str(wx), str(wy)], check=True)
wx, wy = window_origin(wid)
wait_for(5, extents_match((wx, wy)))

# A real click in the user entry, then Tab: the focus moves, and says so on the bus.
user, password = found['user entry'], found['password field']
if user is not None and password is not None:
    subprocess.run(['xdotool', 'mousemove', '--sync', str(wx + 190), str(wy + 170), 'click', '1'],
                   check=True)
    check('a click in the user entry makes it the focused object',
          wait_for(10, lambda: has(user, pyatspi.STATE_FOCUSED) and focus_event_on(user)))
    check('its focus event comes from inside the program\'s window', frame in ancestors(user))
    subprocess.run(['xdotool', 'type', '--delay', '40', 'alice'], check=True)
    text = user.queryText()
    check('the typed text is in the entry\'s text, announced as inserted',
          wait_for(10, lambda: text.getText(0, -1) == 'alice' and any(
              e.type.startswith('object:text-changed:insert') and e.source == user
              for e in events)))
    check('with the caret after it', wait_for(10, lambda: text.caretOffset == 5))
    before_tab = len(spoken())
    subprocess.run(['xdotool', 'key', 'Tab'], check=True)
    check('Tab moves the focus to the password field',
          wait_for(10, lambda: has(password, pyatspi.STATE_FOCUSED) and focus_event_on(password)))
    check('and the user entry no longer has it',
          wait_for(10, lambda: not has(user, pyatspi.STATE_FOCUSED)))

    # What the screen reader says as the user goes through the form with the keyboard.
    check('Orca says "Mot de passe password text"',
          wait_for(10, lambda: says(before_tab, 'Mot de passe password text')))
    before = len(spoken())
    subprocess.run(['xdotool', 'key', 'Tab'], check=True)
    check('Tab again: Orca says "Se connecter push button"',
          wait_for(10, lambda: says(before, 'Se connecter push button')))
    check('Orca never reads the page as "grayed"', not says(0, 'grayed'))
    print('   Orca said: ' + ' | '.join(spoken()), flush=True)

# Find in page: Ctrl+F, which the page leaves alone, opens a bar whose entry takes the focus and
# whose count, a status bar that describes the entry, follows what is found.
subprocess.run(['xdotool', 'key', 'ctrl+f'], check=True)
names = {'Find in page', 'Rechercher dans la page'}
# A GTK 3 entry is a text.
entry = wait_for(10, lambda: next((a for a in descendants(app) if a.getRole() == pyatspi.ROLE_TEXT
                                   and a.name in names), None))
check('Ctrl+F opens the find bar, its entry a text named "Find in page"', entry is not None)
if entry is not None:
    check('which has the focus, and says so on the bus',
          wait_for(10, lambda: has(entry, pyatspi.STATE_FOCUSED) and focus_event_on(entry)))
    described = [r for r in entry.getRelationSet()
                 if r.getRelationType() == pyatspi.RELATION_DESCRIBED_BY]
    count = described[0].getTarget(0) if described else None
    check('the entry is described by the count, a status bar',
          count is not None and count.getRole() == pyatspi.ROLE_STATUS_BAR)
    for name in ('Previous match', 'Next match', 'Close the find bar'):
        check(f'a push button "{name}"', find(app, pyatspi.ROLE_PUSH_BUTTON, name) is not None)
    subprocess.run(['xdotool', 'type', '--delay', '40', 'passe'], check=True)
    check('typed text found once: the count says "1 of 1", and so does the entry\'s description',
          count is not None and wait_for(10, lambda: count.name in ('1 of 1', '1 sur 1') and
                                         entry.description == count.name))
    subprocess.run(['xdotool', 'type', '--delay', '40', 'zz'], check=True)
    check('text that is not there: "No matches"', count is not None and wait_for(
        10, lambda: count.name in ('No matches', 'Aucun résultat')))
    subprocess.run(['xdotool', 'key', 'Escape'], check=True)
    check('Escape closes the bar', wait_for(10, lambda: not has(entry, pyatspi.STATE_SHOWING)))

sys.exit(1 if failures else 0)
