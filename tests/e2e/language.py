#!/usr/bin/python3
"""The program's own texts in the user's language, in the real program: its context menu, a page's
alert and its find bar, opened with real X input and read through AT-SPI, each lying over the
program's window.

Usage: language.py PROGRAM_PID LANGUAGE (fr or en; the program runs in that language). Debian's
interpreter: pyatspi is its package. Prints one line per check and exits 1 if any failed."""
import subprocess
import sys

import pyatspi

import atspi_walk
from atspi_walk import descendants, extents, page_titled, program_with_pid, wait_for, within

program_pid = int(sys.argv[1])
language = sys.argv[2]
failures = 0

# What the user reads, as AT-SPI names it (no mnemonic marks).
TEXTS = {
    'fr': {'menu': ['Couper', 'Copier', 'Coller', 'Tout sélectionner', 'Imprimer…', 'Inspecter'],
           'ok': 'Valider', 'find': 'Rechercher dans la page', 'close find': 'Fermer la barre de recherche'},
    'en': {'menu': ['Cut', 'Copy', 'Paste', 'Select All', 'Print…', 'Inspect'],
           'ok': 'OK', 'find': 'Find in page', 'close find': 'Close the find bar'},
}[language]


def check(what, holds):
    global failures
    print(('ok: ' if holds else 'FAIL: ') + f'[{language}] ' + what, flush=True)
    if not holds:
        failures += 1


def find(role, name=None, showing=True):
    """In the program's windows over its own: its menus, dialogs and bars. The main window holds
    the page, whose web process does not answer while the page waits in alert()."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top == frame:
            continue
        for a in descendants(top):
            if a.getRole() == role and (name is None or a.name == name) and (
                    not showing or a.getState().contains(pyatspi.STATE_SHOWING)):
                return a
    return None


def xdotool(*args):
    subprocess.run(['xdotool', *args], check=True)


def screenshot(name):
    """The window's area as the user sees it, kept in the work folder for a look."""
    atspi_walk.screenshot(window, f'{language}-{name}.png')


app = wait_for(30, lambda: program_with_pid(program_pid))
check('the program is on the accessibility bus', app is not None)
if app is None:
    sys.exit(1)
frame = wait_for(30, lambda: app.getChildAtIndex(0))
check('the page shows', wait_for(60, lambda: page_titled(frame, 'Langue')) is not None)
window = extents(frame)
print(f'   the program\'s window: {window}')
wx, wy = window[0], window[1]

# A right click in the text: the context menu, in the user's language, over the window.
xdotool('mousemove', '--sync', str(wx + 190), str(wy + 150), 'click', '3')
menu = wait_for(10, lambda: find(pyatspi.ROLE_MENU) or find(pyatspi.ROLE_POPUP_MENU))
check('a right click opens the context menu', menu is not None)
if menu is not None:
    items = [menu.getChildAtIndex(i) for i in range(menu.childCount)]
    names = [i.name for i in items if i.getRole() != pyatspi.ROLE_SEPARATOR]
    print(f'   its items: {names}')
    check(f'its items are {TEXTS["menu"]}', names == TEXTS['menu'])
    check('it lies over the program\'s window', within(extents(menu), window))
    screenshot('menu')
    xdotool('key', 'Escape')
    check('Escape closes it', wait_for(10, lambda: find(pyatspi.ROLE_MENU) is None and
                                       find(pyatspi.ROLE_POPUP_MENU) is None))

# A real click on the page's button: its alert, a dialog of ours that takes the focus.
xdotool('mousemove', '--sync', str(wx + 190), str(wy + 280), 'click', '1')
dialog = wait_for(10, lambda: find(pyatspi.ROLE_ALERT))
check('the page\'s alert opens a dialog', dialog is not None)
if dialog is not None:
    check('which has the focus', wait_for(10, lambda: dialog.getState().contains(
        pyatspi.STATE_ACTIVE)))
    check('which shows the page\'s message', any(
        a.getRole() == pyatspi.ROLE_LABEL and a.name == 'Message de la page'
        for a in descendants(dialog)))
    button = find(pyatspi.ROLE_PUSH_BUTTON, TEXTS['ok'])
    check(f'its button is "{TEXTS["ok"]}"', button is not None)
    check('it lies over the program\'s window', within(extents(dialog), window))
    print(f'   the dialog: {extents(dialog)}')
    screenshot('alert')
    xdotool('key', 'Return')
    check('Return answers it, and the page goes on', wait_for(
        10, lambda: page_titled(frame, 'Répondu')))

# Ctrl+F: the find bar, named in the user's language, over the bottom of the window.
xdotool('key', 'ctrl+f')
entry = wait_for(10, lambda: find(pyatspi.ROLE_TEXT, TEXTS['find']))
check(f'Ctrl+F opens the find bar, its entry named "{TEXTS["find"]}"', entry is not None)
close = find(pyatspi.ROLE_PUSH_BUTTON, TEXTS['close find'])
check(f'with a button "{TEXTS["close find"]}"', close is not None)
if entry is not None:
    bar = entry.parent
    while bar is not None and bar.getRole() != pyatspi.ROLE_WINDOW and bar.parent != app:
        bar = bar.parent
    check('the bar lies over the program\'s window', bar is not None and within(extents(bar), window))
    screenshot('find')
    xdotool('key', 'Escape')
    check('Escape closes it', wait_for(10, lambda: not entry.getState().contains(
        pyatspi.STATE_SHOWING)))

sys.exit(1 if failures else 0)
