#!/usr/bin/python3
"""A page's request for the microphone in the real program: the question over the window, answered
with real X clicks, and what the page then gets, as it reports it to the fake service.

Usage: microphone.py PROGRAM_PID EVENTS STEP, where STEP is
  allow       the question comes and Allow gives the page the microphone;
  remembered  the program runs again on the same profile: the page gets it with no question;
  block       a profile of its own, the program in French: Bloquer refuses the page.
Debian's interpreter: pyatspi is its package. Prints one line per check and exits 1 if any failed."""
import json
import subprocess
import sys

import pyatspi

from atspi_walk import (descendants, extents, page_titled, program_with_pid, screenshot, wait_for,
                        within)

program_pid = int(sys.argv[1])
events_path = sys.argv[2]
step = sys.argv[3]
failures = 0
# What the user reads, as AT-SPI names it (no mnemonic marks).
QUESTION, ALLOW, BLOCK = {
    'fr': ('Autoriser https://app.quill.example à utiliser votre microphone ?', 'Autoriser',
           'Bloquer'),
    'en': ('Allow https://app.quill.example to use your microphone?', 'Allow', 'Block'),
}['fr' if step == 'block' else 'en']


def check(what, holds):
    global failures
    print(('ok: ' if holds else 'FAIL: ') + f'[{step}] ' + what, flush=True)
    if not holds:
        failures += 1
    return holds


def answers():
    """What the page said it got, in order."""
    with open(events_path) as events:
        return [e['body'] for e in map(json.loads, events) if e['path'] == '/microphone']


def question():
    """The program's dialog that asks, among its windows other than the main one."""
    for i in range(app.childCount):
        top = app.getChildAtIndex(i)
        if top != frame and top.getState().contains(pyatspi.STATE_SHOWING) and any(
                a.getRole() == pyatspi.ROLE_LABEL and a.name == QUESTION for a in descendants(top)):
            return top
    return None


def click(x, y):
    subprocess.run(['xdotool', 'mousemove', '--sync', str(x), str(y), 'click', '1'], check=True)


def click_on(accessible):
    x, y, w, h = extents(accessible)
    click(x + w // 2, y + h // 2)


app = wait_for(30, lambda: program_with_pid(program_pid))
if not check('the program is on the accessibility bus', app is not None):
    sys.exit(1)
frame = wait_for(30, lambda: app.getChildAtIndex(0))
check('the page shows', wait_for(60, lambda: page_titled(frame, 'Micro')) is not None)
window = extents(frame)
before = len(answers())

# A real click on the page's button, which asks for the microphone.
click(window[0] + 190, window[1] + 220)
if step == 'remembered':
    got = wait_for(20, lambda: answers()[before:])
    check('the page gets the microphone with no question', got == ['granted 1 live'])
    sys.exit(1 if failures else 0)

dialog = wait_for(20, question)
if not check(f'the program asks "{QUESTION}"', dialog is not None):
    print(f'   the page got: {answers()[before:]}')
    print('   the program\'s texts:', [a.name for i in range(app.childCount)
                                      for a in descendants(app.getChildAtIndex(i))
                                      if a.getRole() == pyatspi.ROLE_LABEL])
    sys.exit(1)
check('over its window', within(extents(dialog), window))
check('with the focus', wait_for(10, lambda: dialog.getState().contains(pyatspi.STATE_ACTIVE)))
# The question as the user sees it, kept in the work folder for a look.
screenshot(window, f'{step}-question.png')
answer = ALLOW if step == 'allow' else BLOCK
button = next((a for a in descendants(dialog)
               if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == answer), None)
if check(f'a button "{answer}"', button is not None):
    click_on(button)
    expected = 'granted 1 live' if step == 'allow' else 'refused NotAllowedError'
    got = wait_for(20, lambda: answers()[before:])
    check(f'the page gets "{expected}"', got == [expected])
    check('the question closes', wait_for(10, lambda: question() is None))
sys.exit(1 if failures else 0)
