"""Real X input into a real program showing tests/e2e/input_page.html: each row types and clicks
with xdotool, as a user would, and reads back from the fake service's events file what the page
received. Usage: input_table.py EVENTS PID [--ibus] [--wayland X,Y,SCALE] [ROW...]

EVENTS is the fake service's events file, PID the program whose window shows the page. With
--wayland, the program is a client of weston (run with --debug) nested in the X display: weston's
window is at X,Y on the X screen and a logical pixel is SCALE of X's; the program's windows and
pop-ups are read from weston's scene graph, and the clipboard is Wayland's (wl-clipboard). With
--ibus, the program's input method is the IBus daemon of the run and the rows are IBUS_ROWS. Prints
one "ok:" or "FAIL:" line per row, then "N passed, N failed"; exits 1 when a row failed."""
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time

import screen

WAIT = 8  # seconds a row waits for the page to show what it expects


class Page:
    """What the page has logged, in the order it logged it."""

    def __init__(self, path):
        self.path = path
        self.events = []
        self.offset = 0

    def poll(self):
        with open(self.path) as f:
            f.seek(self.offset)
            for line in f:
                if not line.endswith('\n'):
                    break
                self.offset += len(line.encode())
                record = json.loads(line)
                if record['path'] == '/log':
                    self.events.append(json.loads(record['body']))
        self.events.sort(key=lambda e: e['seq'])
        return self.events

    def since(self, mark):
        return [e for e in self.poll() if e['seq'] > mark]

    def last_seq(self):
        events = self.poll()
        return events[-1]['seq'] if events else 0


def until(condition, seconds=WAIT):
    """Polls condition until it returns something true, or the bound passes; returns its value."""
    limit = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > limit:
            return value
        time.sleep(0.05)


def run(*args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw).stdout


def xdo(*args):
    run('xdotool', *[str(a) for a in args])


class Row(Exception):
    """A row's failure, with what the page showed instead."""


class Skip(Exception):
    """A row that cannot pass for a reason outside the program: the engine's own limits."""


class Table:
    def __init__(self, events, pid, wayland=None):
        self.page = Page(events)
        self.pid = pid
        loaded = until(lambda: [e for e in self.page.poll() if e['ev'] == 'loaded'], 60)
        if not loaded:
            raise SystemExit('input_table: the page never said it had loaded')
        self.boxes = loaded[-1]['boxes']
        self.viewport = loaded[-1]['viewport']
        self.wayland = wayland is not None
        self.scale = 1
        if self.wayland:
            self.window = None
            self.weston, self.scale = wayland[:2], wayland[2]
            self.origin = self.wayland_windows()[0][:2]
        else:
            self.window = self.main_window()
            geometry = run('xdotool', 'getwindowgeometry', '--shell', self.window)
            fields = dict(line.split('=', 1) for line in geometry.split())
            self.origin = (int(fields['X']), int(fields['Y']))
        self.mark = 0
        log = os.environ.get('QUILL_E2E_PROGRAM_LOG')
        # The subject's standard error; None for the plain view, which logs nothing of its own.
        self.program_log = None
        if log and os.path.basename(log).startswith('quill'):
            self.program_log = lambda: open(log, errors='replace').read()

    def main_window(self):
        ids = until(lambda: run('xdotool', 'search', '--onlyvisible', '--pid', self.pid).split(), 30)
        # The largest visible window of the program is its main window.
        def area(w):
            g = run('xdotool', 'getwindowgeometry', '--shell', w)
            f = dict(line.split('=', 1) for line in g.split())
            return int(f['WIDTH']) * int(f['HEIGHT'])
        return max(ids, key=area)

    def wayland_windows(self):
        """The program's surfaces on weston, its main window first, each as X,Y,W,H on the X screen."""
        def on_x(box):
            x0, y0, x1, y1 = box
            return (self.weston[0] + x0 * self.scale, self.weston[1] + y0 * self.scale,
                    (x1 - x0) * self.scale, (y1 - y0) * self.scale)
        ours = [v for v in weston_views() if v['pid'] == str(self.pid) and 'cursor' not in v['role']]
        # A plain view for comparison has a window of another title.
        main = ([v for v in ours if v['what'].startswith("top-level window 'Quill'")] or
                [v for v in ours if v['what'].startswith('top-level window')])
        if not main:
            raise SystemExit(f'input_table: no window of {self.pid} on weston: {ours}')
        return [on_x(main[0]['box'])] + [on_x(v['box']) for v in ours if v is not main[0]]

    def window_box(self):
        """The main window's X,Y,W,H on the X screen."""
        if self.wayland:
            return self.wayland_windows()[0]
        g = dict(line.split('=', 1) for line in
                 run('xdotool', 'getwindowgeometry', '--shell', self.window).split())
        return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])

    def popups(self):
        """The program's windows over its main one; GTK keeps its grab windows off the screen."""
        if self.wayland:
            return self.wayland_windows()[1:]
        try:
            ids = run('xdotool', 'search', '--onlyvisible', '--pid', self.pid).split()
        except subprocess.CalledProcessError:
            return []
        shown = []
        for w in ids:
            if w == self.window:
                continue
            try:
                g = dict(line.split('=', 1) for line in
                         run('xdotool', 'getwindowgeometry', '--shell', w).split())
            except subprocess.CalledProcessError:
                continue  # gone meanwhile
            if int(g['X']) >= 0 and int(g['Y']) >= 0:
                shown.append(w)
        return shown

    def visible_windows(self):
        return 1 + len(self.popups())

    # Actions, as a user makes them.
    def point(self, element, dx=None, dy=None):
        left, top, width, height = self.boxes[element]
        x = left + (width // 2 if dx is None else dx)
        y = top + (height // 2 if dy is None else dy)
        return self.origin[0] + x * self.scale, self.origin[1] + y * self.scale

    def click(self, element, button=1, repeat=1, dx=None, dy=None):
        x, y = self.point(element, dx, dy)
        xdo('mousemove', '--sync', x, y)
        xdo('click', '--repeat', repeat, '--delay', 80, button)

    def drag(self, element, from_dx, to_dx, dy=None):
        x0, y = self.point(element, from_dx, dy)
        x1, _ = self.point(element, to_dx, dy)
        xdo('mousemove', '--sync', x0, y)
        xdo('mousedown', 1)
        for step in range(1, 6):
            xdo('mousemove', '--sync', x0 + (x1 - x0) * step // 5, y)
        xdo('mouseup', 1)

    def type(self, text):
        xdo('type', '--delay', 40, text)

    def key(self, *keys):
        xdo('key', '--delay', 60, *keys)

    # Reading back.
    def reset(self):
        # A click can miss while the page still scrolls from the row before (the engine then gave
        # the mousedown to the button and the click to the body), so it is clicked again; the
        # answer is any reset after this click, whatever the count of the ones before.
        for attempt in range(3):
            before = self.page.last_seq()
            self.click('reset')
            if until(lambda: any(e['ev'] == 'reset' for e in self.page.since(before)),
                     WAIT if attempt == 2 else 2):
                break
        else:
            raise Row('the page did not answer the reset button')
        self.mark = self.page.last_seq()
        # Nothing of the page is left under the pointer, nor any pop-up from the row before.
        until(lambda: self.visible_windows() <= 1, 3)

    def events(self, kind=None):
        return [e for e in self.page.since(self.mark) if kind is None or e['ev'] == kind]

    def expect(self, what, condition, shown):
        """Waits for condition(events) to hold; fails the row with shown(events) otherwise."""
        if until(lambda: condition(self.events())):
            return
        raise Row(f'{what}: got {shown(self.events())}')

    def expect_value(self, field, value):
        def current(events):
            inputs = [e['value'] for e in events if e['ev'] == 'input' and e['target'] == field]
            return inputs[-1] if inputs else None
        self.expect(f'{field} = {value!r}', lambda ev: current(ev) == value,
                    lambda ev: repr(current(ev)))

    def expect_event(self, kind, **fields):
        match = lambda e: e['ev'] == kind and all(e.get(k) == v for k, v in fields.items())
        self.expect(f'{kind} {fields}', lambda ev: any(map(match, ev)),
                    lambda ev: [e for e in ev if e['ev'] == kind][-5:])

    def expect_none(self, kind, **fields):
        """No such event among all the page logged up to now: a reset logs after it, and every
        event numbered before the reset's is read. `kind` may be a tuple of kinds."""
        kinds = kind if isinstance(kind, tuple) else (kind,)
        match = lambda e: e['ev'] in kinds and all(e.get(k) == v for k, v in fields.items())
        mark = self.mark
        self.reset()
        upto = self.mark
        if not until(lambda: len([e for e in self.page.poll() if e['seq'] <= upto]) == upto):
            raise Row('the page\'s events did not all arrive')
        seen = [e for e in self.page.poll() if mark < e['seq'] <= upto and match(e)]
        if seen:
            raise Row(f'no {kind} {fields} expected: got {seen}')

    def settled(self):
        """Waits until every event the page numbered up to its latest has arrived."""
        def whole():
            events = self.page.since(self.mark)
            return not events or len(events) == events[-1]['seq'] - self.mark
        if not until(whole):
            raise Row('the page\'s events did not all arrive')

    def popup(self):
        """The place and size of the program's window over its main one."""
        if self.wayland:
            shown = self.popups()
            if shown:
                return shown[0]
            raise Row('no pop-up over the page')
        for w in self.popups():
            g = dict(line.split('=', 1) for line in
                     run('xdotool', 'getwindowgeometry', '--shell', w).split())
            return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])
        raise Row('no pop-up over the page')

    def expect_popup(self, open_):
        state = 'open' if open_ else 'closed'
        if not until(lambda: (self.visible_windows() > 1) == open_):
            raise Row(f'a pop-up over the page should be {state}')

    def expect_selection(self, text):
        def last(events):
            sel = [e['text'] for e in events if e['ev'] == 'selection']
            return sel[-1] if sel else None
        self.expect(f'selection {text!r}', lambda ev: last(ev) == text, lambda ev: repr(last(ev)))


_owners = []


def xclip_set(selection, text):
    """Another program owns the selection with text, until something else takes it."""
    owner = subprocess.Popen(['xclip', '-selection', selection, '-quiet'], stdin=subprocess.PIPE,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    owner.stdin.write(text.encode())
    owner.stdin.close()
    _owners.append(owner)


def xclip_get(selection):
    try:
        return run('xclip', '-o', '-selection', selection, timeout=5)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return None


def weston_views():
    """The views of weston's scene graph, each with its role, client's PID, description and box."""
    views = []
    for line in run('weston-debug', 'scene-graph', timeout=10).splitlines():
        view = re.match(r'\s*View \d+ \(role ([^,]*), PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):', line)
        if view:
            views.append({'role': view[1], 'pid': view[2], 'what': view[3]})
            continue
        box = re.match(r'\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)', line)
        if box and views and 'box' not in views[-1]:
            views[-1]['box'] = tuple(int(v) for v in box.groups())
    return views


def wl_copy(text):
    """Another Wayland client owns the clipboard with text; it serves it in the background."""
    # It stays in the background to serve the text: nothing may wait for its output to end.
    subprocess.run(['wl-copy', text], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=10)


def wl_paste():
    try:
        return run('wl-paste', '--no-newline', timeout=5)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return None


def layout(*args):
    run('setxkbmap', *args)


# The rows. Each starts from a reset page: no field focused, no selection, at the top.
def typing(text):
    def row(t):
        t.click('a')
        t.type(text)
        t.expect_value('a', text)
    return row


def altgr(t):
    layout('de')
    try:
        t.click('a')
        t.key('ISO_Level3_Shift+q', 'ISO_Level3_Shift+e', 'ISO_Level3_Shift+8')
        t.expect_value('a', '@€[')
    finally:
        layout('us')


def dead_keys(t):
    layout('fr')
    try:
        t.click('a')
        t.expect_event('focus', target='a')  # a composition is reset as the focus moves
        t.key('dead_circumflex', 'e', 'dead_diaeresis', 'i')
        t.expect_value('a', 'êï')
    finally:
        layout('us')


def compose(t):
    layout('us', '-option', 'compose:ralt')
    try:
        t.click('a')
        t.expect_event('focus', target='a')  # a composition is reset as the focus moves
        t.key('Multi_key', 'apostrophe', 'e', 'Multi_key', 'o', 'e')
        t.expect_value('a', 'éœ')
    finally:
        layout('us', '-option', '')


def hex_entry(t):
    t.click('a')
    t.expect_event('focus', target='a')
    t.key('ctrl+shift+u')
    t.type('e9')
    t.expect('the code shown as it is typed',
             lambda ev: any(e['ev'] == 'preedit' and 'e9' in e['data'] for e in ev),
             lambda ev: t.events('preedit')[-2:])
    t.key('space')
    t.expect_value('a', 'é')


def key_repeat(t):
    t.click('a')
    xdo('keydown', 'x')
    try:
        t.expect('repeated keydowns while the key is held',
                 lambda ev: sum(1 for e in ev if e['ev'] == 'keydown' and e['repeat']) >= 3,
                 lambda ev: [e for e in ev if e['ev'] == 'keydown'][-3:])
    finally:
        xdo('keyup', 'x')
    t.expect('the held key typed its letter over and over',
             lambda ev: any(e['ev'] == 'input' and e['value'] == 'x' * len(e['value']) and
                            len(e['value']) >= 4 for e in ev), lambda ev: t.events('input')[-1:])


def select_all_delete(t):
    t.click('a')
    t.type('some text')
    t.expect_value('a', 'some text')
    t.key('ctrl+a', 'Delete')
    t.expect_value('a', '')


def copy_paste(t):
    t.click('a')
    t.type('copied')
    t.key('ctrl+a', 'ctrl+c')
    t.click('b')
    t.key('ctrl+v')
    t.expect_value('b', 'copied')


def cut_paste(t):
    t.click('a')
    t.type('cut me')
    t.key('ctrl+a', 'ctrl+x')
    t.expect_value('a', '')
    t.click('b')
    t.key('ctrl+v')
    t.expect_value('b', 'cut me')


def undo_redo(t):
    t.click('a')
    t.type('abc')
    t.expect_value('a', 'abc')
    t.key('ctrl+z')
    t.expect_value('a', '')
    t.key('ctrl+shift+z')
    t.expect_value('a', 'abc')


def caret_moves(before, keys, after, value):
    def row(t):
        t.click('a')
        t.type(before)
        t.key(*keys)
        t.type(after)
        t.expect_value('a', value)
    return row


def tab_order(t):
    t.click('a')
    t.key('Tab')
    t.expect_event('focus', target='b')
    t.key('shift+Tab')
    t.expect('the focus back on a',
             lambda ev: [e['target'] for e in ev if e['ev'] == 'focus'][-1:] == ['a'],
             lambda ev: [e['target'] for e in ev if e['ev'] == 'focus'])


def return_submits(t):
    t.click('f')
    t.type('go')
    t.key('Return')
    t.expect_event('submit', value='go')


def scroll_keys(t):
    t.click('plain')
    y = lambda ev: max([e['y'] for e in ev if e['ev'] == 'scroll'] or [0])
    for key in ('Page_Down', 'space', 'Down'):
        before = y(t.events())
        t.key(key)
        t.expect(f'{key} scrolls the page', lambda ev: y(ev) > before, y)
    t.key('Page_Up')
    t.expect('Page_Up scrolls back', lambda ev: [e['y'] for e in ev if e['ev'] == 'scroll'][-1] <
             y(ev), y)


def wheel(t):
    x, y = t.point('plain')
    xdo('mousemove', '--sync', x, y)
    scrolled = lambda ev: [e['y'] for e in ev if e['ev'] == 'scroll']
    xdo('click', '--repeat', 3, '--delay', 80, 5)
    t.expect('the wheel scrolls the page down', lambda ev: scrolled(ev) and scrolled(ev)[-1] > 0,
             scrolled)
    xdo('click', '--repeat', 3, '--delay', 80, 4)
    t.expect('and back up', lambda ev: scrolled(ev)[-1] == 0, scrolled)


def select_keys(t):
    t.click('sel')
    t.expect_popup(True)
    t.key('Down', 'Return')
    t.expect_event('change', value='Banana')
    t.expect_popup(False)


def select_letter(t):
    t.click('sel')
    t.expect_popup(True)
    t.key('c', 'Return')
    t.expect_event('change', value='Cherry')


def select_escape(t):
    t.click('sel')
    t.expect_popup(True)
    t.key('Down', 'Escape')
    t.expect_popup(False)
    t.expect_none('change')


def select_click(t):
    t.click('sel')
    t.expect_popup(True)
    # Three items, one above the other: the middle of the menu's lowest sixth is the third.
    x, y, width, height = t.popup()
    xdo('mousemove', '--sync', x + width // 2, y + height * 5 // 6)
    xdo('click', 1)
    t.expect_event('change', value='Cherry')


def right_click_own_menu(t):
    t.click('ctx', button=3)
    t.expect_event('contextmenu', target='ctx', button=2)
    t.expect_none('click')
    if t.visible_windows() > 1:
        raise Row('the page took the context menu, yet one opened')


def right_click_button(t):
    t.click('btn', button=3)
    t.expect_event('contextmenu', target='btn', button=2)
    t.expect_popup(True)
    t.key('Escape')
    t.expect_popup(False)
    t.expect_none('click')


def right_click_link(t):
    t.click('link', button=3)
    t.expect_event('contextmenu', target='link')
    t.expect_popup(True)
    t.key('Escape')
    t.expect_popup(False)
    t.expect_none('click')


def menu_key(key):
    def row(t):
        t.click('a')
        t.type('word')
        t.key(key)
        t.expect_event('contextmenu', target='a')
        t.expect_popup(True)
        t.key('Escape')
        t.expect_popup(False)
    return row


def context_menu_paste(t):
    if t.wayland:
        wl_copy('via the menu')
    else:
        xclip_set('clipboard', 'via the menu')
    t.click('a', button=3)
    t.expect_popup(True)
    # By its mnemonic: Cut and Copy have nothing to act on here.
    t.key('p')
    t.expect_value('a', 'via the menu')


def dictionaries_loaded_over(t, field):
    """Rests the pointer over `field` until the program has loaded its spelling dictionaries, which
    it does in a pause of the user's once a field is pointed at (it says so in its log; the plain
    view has no such log and has loaded its own at start)."""
    x, y = t.point(field)
    xdo('mousemove', '--sync', x, y)
    if t.program_log is not None:
        if not until(lambda: 'Loading the spelling dictionaries' in t.program_log()):
            raise Row('the dictionaries did not load with the pointer over the field')


def spelling_suggestion(t):
    dictionaries_loaded_over(t, 'area')
    t.click('area')
    t.type('bonjuor ')
    t.expect_value('area', 'bonjuor ')
    # On the misspelt word, the checker's suggestions head the menu, French first (the program's
    # languages when the environment names none).
    t.click('area', button=3, dx=12, dy=12)
    t.expect_popup(True)
    t.key('Down', 'Return')
    t.expect_value('area', 'bonjour ')


def spelling_marks(t):
    # A word typed right after the click into a field pointed at is underlined, in the checker's
    # red dots (pale red, blended over the field's white; the field's text is grey, its focus ring
    # blue).
    dictionaries_loaded_over(t, 'area')
    t.click('area')
    t.type('bonjuor ')
    t.expect_value('area', 'bonjuor ')
    _, _, width, height = t.boxes['area']
    x, y = t.point('area', 0, 0)
    grab = screen.grabber((x, y, width * t.scale, height * t.scale))
    def underlined():
        img, _, _ = grab()
        return any(r > 200 and r - g > 60 and abs(g - b) < 20 for r, g, b in
                   (img.pixel(i, j) for j in range(img.height) for i in range(img.width)))
    if not until(underlined):
        raise Row('the misspelt word was not underlined')


def link_to_another_site(t):
    opened = os.environ['QUILL_E2E_OPENED']
    t.click('away')
    def browser_got_it():
        return os.path.exists(opened) and 'https://elsewhere.example/page' in open(opened).read()
    if until(browser_got_it) is not True:
        raise Row('the default browser was not given the link')
    # The page stays: it still answers.
    t.reset()


def middle_click(t):
    xclip_set('primary', 'from primary')
    t.click('a', button=2)
    t.expect_event('auxclick', target='a', button=1)
    t.expect_value('a', 'from primary')
    t.expect_none('click')


def clipboard_in(t):
    if t.wayland:
        wl_copy('from outside')
    else:
        xclip_set('clipboard', 'from outside')
    t.click('a')
    t.key('ctrl+v')
    t.expect_value('a', 'from outside')


def clipboard_out(t):
    t.click('a')
    t.type('to outside')
    t.key('ctrl+a', 'ctrl+c')
    held = wl_paste if t.wayland else lambda: xclip_get('clipboard')
    if until(lambda: held() == 'to outside') != True:
        raise Row(f'the clipboard holds {held()!r}')


def primary_out(t):
    t.click('words', repeat=2, dx=70, dy=12)
    t.expect_selection('beta')
    if until(lambda: xclip_get('primary') == 'beta') != True:
        raise Row(f'the primary selection holds {xclip_get("primary")!r}')


def double_click_word(t):
    t.click('words', repeat=2, dx=15, dy=12)
    t.expect_selection('alpha')


def triple_click_line(t):
    t.click('words', repeat=3, dx=15, dy=36)
    t.expect('the second line selected',
             lambda ev: any(e['ev'] == 'selection' and e['text'].strip() == 'second line here'
                            for e in ev), lambda ev: [e['text'] for e in ev if e['ev'] == 'selection'][-2:])


def drag_select(t):
    t.drag('words', 2, 90, dy=12)
    t.expect('a drag selects from its start',
             lambda ev: any(e['ev'] == 'selection' and e['text'].startswith('alpha b') for e in ev),
             lambda ev: [e['text'] for e in ev if e['ev'] == 'selection'][-2:])


def file_chooser(t):
    with tempfile.NamedTemporaryFile(prefix='quill-upload-', suffix='.txt') as upload:
        t.click('file')
        t.expect_popup(True)
        # Typing a path in GTK's chooser opens its location field.
        t.type(upload.name)
        t.key('Return')
        t.expect_event('file', names=[os.path.basename(upload.name)])
        t.expect_popup(False)


def http_login(t):
    t.click('login')
    t.expect_popup(True)
    t.type('alice')
    t.key('Tab')
    t.type('s3cret')
    t.key('Return')
    t.expect_event('private')
    t.expect_popup(False)


def signin_popup(t):
    t.click('signin')
    t.expect_event('popup', opened=True)
    t.expect_popup(True)
    # Below the address, the pop-up's page is one button; a click says hello to the opener.
    x, y, width, height = t.popup()
    xdo('mousemove', '--sync', x + width // 2, y + height * 2 // 3)
    xdo('click', 1)
    t.expect_event('popup', data='hello', sameOrigin=True)
    # The opener's answer closes it.
    t.expect_event('popup', closed=True)
    t.expect_popup(False)


def download_strip(t):
    saved = os.path.join(os.environ['QUILL_E2E_DOWNLOADS'], 'report.txt')
    t.click('download')
    t.expect_popup(True)
    # The strip shows before the window system has given it its place and size.
    def over_the_bottom():
        x, y, width, height = t.popup()
        left, top, window_width, window_height = t.window_box()
        return (x, width, y + height) == (left, window_width, top + window_height)
    if until(over_the_bottom) != True:
        x, y, width, height = t.popup()
        raise Row(f'the strip is at {x},{y} {width}x{height}, not over the bottom of the window')
    x, y, width, height = t.popup()
    def arrived():
        return os.path.exists(saved) and open(saved).read() == 'quill report\n'
    if until(arrived) != True:
        raise Row(f'nothing arrived at {saved}')
    # Dismiss: the last button of the row's first line, at the strip's right end.
    xdo('mousemove', '--sync', x + width - 42, y + 24)
    xdo('click', 1)
    t.expect_popup(False)
    os.remove(saved)


def dialog(button, keys, result, text=None):
    def row(t):
        t.click(button)
        t.expect_popup(True)
        if text:
            t.type(text)
        t.key(*keys)
        t.expect_event('dialog', result=result)
        t.expect_popup(False)
    return row


# The window's state reaches the page: minimised, or on another workspace, through the window
# manager that run_input_e2e.sh starts; restored, the page is visible and has the focus it had.
def window_away(leave, back):
    def row(t):
        t.click('a')
        t.type('x')
        t.expect_value('a', 'x')
        def hidden_a_second(ev):
            return [e for e in ev if e['ev'] == 'still-hidden'][-1:]
        leave(t)
        try:
            t.expect_event('visibility', state='hidden')
            t.expect_event('window-blur', focus=False)
            # Not one animation frame; the 50 ms timer at less than half its pace.
            t.expect('no animation frame in a second hidden, the timers slowed',
                     lambda ev: any(e['frames'] == 0 and e['ticks'] * 50 * 2 < e['ms']
                                    for e in hidden_a_second(ev)), hidden_a_second)
        finally:
            back(t)
        # The focus may come back before the page is visible again, as in an on-screen view.
        def since_hidden(ev):
            hidden = [e['seq'] for e in ev if e['ev'] == 'still-hidden']
            return [e for e in ev if hidden and e['seq'] > hidden[-1]]
        def back_as_it_was(ev):
            after = since_hidden(ev)
            kinds = {e['ev'] for e in after}
            return ({'frames-resumed', 'window-focus'} <= kinds and
                    any(e['ev'] == 'visibility' and e['state'] == 'visible' for e in after) and
                    all(e['focus'] and e['active'] == 'a' for e in after if e['ev'] == 'window-focus'))
        t.expect('visible again, its animation frames running, with the focus it had',
                 back_as_it_was, lambda ev: since_hidden(ev)[-4:])
        t.type('y')
        t.expect_value('a', 'xy')
    return row


def minimise_by_window_manager(t):
    xdo('windowminimize', '--sync', t.window)


def minimise_button(t):
    # Left of Maximise and Close: 4 px margin, three 22 px buttons 2 px apart.
    left, top, width, _ = t.window_box()
    xdo('mousemove', '--sync', left + width - 63, top + 15)
    xdo('click', 1)


def restore_by_window_manager(t):
    # As a task bar does: the window manager is asked to make it the active window.
    xdo('windowactivate', '--sync', t.window)


def workspace(n):
    return lambda t: xdo('set_desktop', n)


# Modifiers held at pointer events, and the page first for undo and redo.
def holding(key, action):
    """Runs action with key held down, as a user holds Shift or Ctrl while clicking."""
    xdo('keydown', key)
    try:
        action()
    finally:
        xdo('keyup', key)


def picked(t, cells):
    t.expect(f'the list picks {cells}',
             lambda ev: [e['cells'] for e in ev if e['ev'] == 'picked'][-1:] == [cells],
             lambda ev: [e['cells'] for e in ev if e['ev'] == 'picked'][-1:])


def shift_click_list(t):
    t.click('c1')
    picked(t, ['c1'])
    holding('shift', lambda: t.click('c3'))
    t.expect_event('cell', type='mousedown', target='c3', shift=True, ctrl=False)
    t.expect_event('cell', type='click', target='c3', shift=True, ctrl=False)
    picked(t, ['c1', 'c2', 'c3'])


def ctrl_click_list(t):
    t.click('c1')
    picked(t, ['c1'])
    holding('ctrl', lambda: t.click('c3'))
    t.expect_event('cell', type='mousedown', target='c3', shift=False, ctrl=True)
    t.expect_event('cell', type='click', target='c3', shift=False, ctrl=True)
    picked(t, ['c1', 'c3'])
    holding('ctrl', lambda: t.click('c1'))
    picked(t, ['c3'])


def shift_click_text(t):
    t.click('words', dx=2, dy=12)
    holding('shift', lambda: t.click('words', dx=90, dy=12))
    t.expect('a Shift+click extends the selection from the first click',
             lambda ev: any(e['ev'] == 'selection' and e['text'].startswith('alpha b') for e in ev),
             lambda ev: [e['text'] for e in ev if e['ev'] == 'selection'][-2:])


def shift_wheel(t):
    x, y = t.point('hbox')
    xdo('mousemove', '--sync', x, y)
    holding('shift', lambda: xdo('click', '--repeat', 3, '--delay', 80, 5))
    # As in an on-screen view, the engine turns it into a sideways wheel event.
    t.expect_event('hwheel', dx=1, dy=0, shift=True)
    t.expect('Shift+wheel scrolls the box sideways',
             lambda ev: any(e['ev'] == 'hscroll' and e['x'] > 0 for e in ev),
             lambda ev: t.events('hscroll')[-2:])
    # Sideways only: the page itself stayed where it was.
    t.expect_none('scroll')


def ctrl_wheel(t):
    x, y = t.point('zbox')
    xdo('mousemove', '--sync', x, y)
    holding('ctrl', lambda: xdo('click', '--repeat', 2, '--delay', 80, 5))
    t.expect_event('zwheel', dy=1, ctrl=True)
    # The page kept it: the box did not scroll, nor did the page zoom.
    t.expect_none(('zscroll', 'resize'))
    # Without Ctrl the same wheel scrolls the box.
    xdo('mousemove', '--sync', x, y)
    xdo('click', '--repeat', 2, '--delay', 80, 5)
    t.expect_event('zwheel', dy=1, ctrl=False)
    t.expect('the box scrolls', lambda ev: any(e['ev'] == 'zscroll' for e in ev),
             lambda ev: t.events('zscroll'))


def alt_drag(t):
    x0, y = t.point('dragpad', 10)
    x1, _ = t.point('dragpad', 90)
    xdo('mousemove', '--sync', x0, y)
    def drag():
        xdo('mousedown', 1)
        for step in range(1, 6):
            xdo('mousemove', '--sync', x0 + (x1 - x0) * step // 5, y)
        xdo('mouseup', 1)
    holding('alt', drag)
    for kind in ('mousedown', 'mousemove', 'mouseup'):
        t.expect_event('pad', type=kind, alt=True, shift=False, ctrl=False)
    if not any(e['ev'] == 'pad' and e['type'] == 'mousemove' and e['buttons'] == 1
               for e in t.events()):
        raise Row(f'no move with the button held: {t.events("pad")}')


def own_undo_redo(t):
    t.click('own')
    t.type('abc')
    t.expect_value('own', 'abc')
    t.key('ctrl+z')
    t.expect_event('own', op='undo', value='ab')
    t.key('ctrl+shift+z')
    t.expect_event('own', op='redo', value='abc')
    t.key('ctrl+z', 'ctrl+z', 'ctrl+y')
    t.expect_event('own', op='redo', value='ab')
    t.expect_event('keydown', key='y', mods='C', target='own')
    # The engine undid and redid nothing of its own meanwhile: typing goes on from the page's value.
    t.type('d')
    t.expect_value('own', 'abd')


# Drag and drop: within the page, into it from a program of the test's own, and out of it to one.
def press_and_move(t, start, end, steps=8):
    """Presses the first button at start and moves it to end, step by step; the button stays down."""
    xdo('mousemove', '--sync', *start)
    xdo('mousedown', 1)
    move_along(start, end, steps)


def move_along(start, end, steps=8):
    for step in range(1, steps + 1):
        xdo('mousemove', '--sync', start[0] + (end[0] - start[0]) * step // steps,
            start[1] + (end[1] - start[1]) * step // steps)


def dragging(t, start, end):
    """Starts a drag of what is under start and brings it over end; the button stays down."""
    # Past the engine's threshold first, so the page's drag starts from the element pressed.
    press_and_move(t, start, (start[0], start[1] + 12), steps=4)
    move_along((start[0], start[1] + 12), end)


def bring_over(t, end, target):
    """Nudges the pointer about end until the page has a dragover on target. The engine's drag
    begins a moment after the page's dragstart, under load only once the moves that brought the
    pointer here are over; the page sees the motions after it alone, the first as its dragenter."""
    for _ in range(10):
        move_along(end, (end[0] + 4, end[1]), steps=1)
        move_along((end[0] + 4, end[1]), end, steps=1)
        if until(lambda: last(t.events(), 'dragover', target=target), 1):
            return
    raise Row(f'the drag never came over {target}: {t.events()[-5:]}')


def last(events, kind, **fields):
    match = [e for e in events if e['ev'] == kind and all(e.get(k) == v for k, v in fields.items())]
    return match[-1] if match else None


class Peer:
    """tests/e2e/dnd_peer.py beside the program under test, and what it printed."""

    def __init__(self, *args):
        self.lines = []
        self.process = subprocess.Popen(
            ['/usr/bin/python3', os.path.join(os.path.dirname(os.path.abspath(__file__)), 'dnd_peer.py'),
             *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self.read, daemon=True).start()
        ready = until(lambda: [line for line in self.lines if line.startswith('ready ')], 20)
        if not ready:
            self.close()
            raise Row('the peer program never showed its window')
        self.box = tuple(int(v) for v in ready[0].split()[1:])

    def read(self):
        for line in self.process.stdout:
            self.lines.append(line.rstrip('\n'))

    def reports(self, kind=None):
        return [r for r in (json.loads(line) for line in list(self.lines) if line.startswith('{'))
                if kind is None or r['ev'] == kind]

    def point(self, dx, dy):
        return self.box[0] + dx, self.box[1] + dy

    def close(self):
        self.process.kill()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def pointer_free_after_drag(t, dragend):
    """After a drag, the page's pointer has no button held: a move over the list says so, and a
    click clicks."""
    # A cancelled drag's image flies back to where it started, taking the moves under it.
    if not until(lambda: t.visible_windows() <= 1):
        raise Row('the drag image stayed on the screen')
    x, y = t.point('dnd-2')
    xdo('mousemove', '--sync', x - 5, y)
    xdo('mousemove', '--sync', x, y)
    t.expect('a move after the drag with no button down',
             lambda ev: (last(ev, 'buttons') or {}).get('buttons') == 0 and
             last(ev, 'buttons')['seq'] > dragend['seq'], lambda ev: ev[-3:])
    mark = t.page.last_seq()
    t.click('dnd-2')
    t.expect('then a click', lambda ev: any(e['ev'] == 'click' and e['seq'] > mark for e in ev),
             lambda ev: ev[-3:])


def drag_image_at(t, x, y):
    """One of the program's windows over the others, under the pointer: the drag's image."""
    def under():
        for w in t.popups():
            g = dict(line.split('=', 1) for line in
                     run('xdotool', 'getwindowgeometry', '--shell', w).split())
            left, top, width, height = (int(g[k]) for k in ('X', 'Y', 'WIDTH', 'HEIGHT'))
            if left - 4 <= x <= left + width + 4 and top - 4 <= y <= top + height + 4:
                return True
        return False
    if not t.wayland and until(under) is not True:
        raise Row(f'no drag image at the pointer {x},{y}')


def drag_within_page(t):
    start, end = t.point('dnd-1'), t.point('dnd-3', dy=20)
    try:
        dragging(t, start, end)
        t.expect_event('dragstart', target='dnd-1', types=['text/plain'])
        bring_over(t, end, 'dnd-3')
        t.expect_event('dragover', target='dnd-3', types=['text/plain'])
        drag_image_at(t, *end)
    finally:
        xdo('mouseup', 1)
    t.expect_event('drop', target='dnd-3', text='dnd-1', types=['text/plain'],
                   order=['dnd-2', 'dnd-3', 'dnd-1'])
    t.expect_event('dragend', target='dnd-1', dropEffect='move', order=['dnd-2', 'dnd-3', 'dnd-1'])
    pointer_free_after_drag(t, last(t.events(), 'dragend'))


def drag_escape(t):
    start, end = t.point('dnd-1'), t.point('dnd-3', dy=20)
    try:
        dragging(t, start, end)
        bring_over(t, end, 'dnd-3')
        t.key('Escape')
        # The engine says "move" here, as in an on-screen view, where a browser says "none".
        t.expect_event('dragend', target='dnd-1', order=['dnd-1', 'dnd-2', 'dnd-3'])
    finally:
        xdo('mouseup', 1)
    pointer_free_after_drag(t, last(t.events(), 'dragend'))
    t.expect_none('drop')


def drop_from_peer(t, target, data, dropped=True):
    """Drags DATA, offered as TARGET by the peer program, onto the page's drop area; the page's
    drop event, or with dropped=False, the page's last dragover where no drop must come."""
    with Peer('source', target, data) as peer:
        start = peer.point(peer.box[2] // 2, peer.box[3] // 2)
        end = t.point('dnd-drop')
        try:
            press_and_move(t, start, end, steps=12)
            # The engine's first motion over an element is its dragenter, the next its dragover.
            move_along(end, (end[0] + 4, end[1]), steps=2)
            if not until(lambda: last(t.events(), 'dragover', target='dnd-drop')):
                raise Row(f'the drag never came over the drop area: {t.events()}')
        finally:
            xdo('mouseup', 1)
        if dropped:
            t.expect_event('drop', target='dnd-drop')
        if until(lambda: peer.reports('drag-end')) == []:
            raise Row(f'the peer\'s drag did not end: {peer.lines}')
    if not dropped:
        over = last(t.events(), 'dragover', target='dnd-drop')
        t.expect_none('drop')
        return over
    return last(t.events(), 'drop', target='dnd-drop')


def file_dropped_in(t):
    with tempfile.NamedTemporaryFile('w', prefix='quill-dropped-', suffix='.txt') as dropped:
        dropped.write('dropped content\n')
        dropped.flush()
        name = os.path.basename(dropped.name)
        drop = drop_from_peer(t, 'text/uri-list', 'file://' + dropped.name + '\r\n')
        if drop['files'] != [name] or 'Files' not in drop['types']:
            raise Row(f'the drop did not carry the file: {drop}')
        t.expect_event('dropped-file', name=name, content='dropped content\n')


def folder_dropped_in(t):
    with tempfile.TemporaryDirectory(prefix='quill-dropped-') as folder:
        over = drop_from_peer(t, 'text/uri-list', 'file://' + folder + '\r\n', dropped=False)
        if over['types'] != ['Files']:
            raise Row(f'the drag did not offer files: {over}')


def text_dropped_in(t):
    drop = drop_from_peer(t, 'text/plain', 'from another program')
    if drop['text'] != 'from another program' or drop['files']:
        raise Row(f'the drop did not carry the text: {drop}')


def link_dropped_in(t):
    drop = drop_from_peer(t, 'text/uri-list', 'https://elsewhere.example/dropped\r\n')
    if 'https://elsewhere.example/dropped' not in drop['uris'] or drop['files']:
        raise Row(f'the drop did not carry the link: {drop}')


def drag_out(t, start, source, into, expect):
    """Drags the element SOURCE from start in the page to the peer's entry or image area;
    expect(peer) says it got it."""
    with Peer('target') as peer:
        end = peer.point(peer.box[2] // 2, 12 if into == 'entry' else peer.box[3] - 40)
        try:
            dragging(t, start, end)
            if not until(lambda: any(r.get('widget') == into for r in peer.reports('over'))):
                raise Row(f'the drag never came over the peer\'s {into}: {peer.lines}')
        finally:
            xdo('mouseup', 1)
        got = until(lambda: expect(peer))
        if not got:
            raise Row(f'the peer got {peer.reports()}')
        # The page's drag ends once the peer finished the drop; closed before, the peer would
        # leave the drag open and the page waiting.
        t.expect_event('dragend', target=source)


def text_dragged_out(t):
    t.click('dnd-text', repeat=3)
    t.expect('the paragraph selected',
             lambda ev: any(e['ev'] == 'selection' and e['text'].strip() == 'outbound' for e in ev),
             lambda ev: [e['text'] for e in ev if e['ev'] == 'selection'][-2:])
    drag_out(t, t.point('dnd-text'), 'dnd-text', 'entry',
             lambda peer: any(r['text'].strip() == 'outbound' for r in peer.reports('text')))


def link_dragged_out(t):
    link = 'https://app.quill.example/fr/application/linked'
    drag_out(t, t.point('dnd-link'), 'dnd-link', 'entry',
             lambda peer: any(r['text'] == link for r in peer.reports('text')))


def image_dragged_out(t):
    drag_out(t, t.point('dnd-img'), 'dnd-img', 'images',
             lambda peer: any(r['size'] == [24, 24] for r in peer.reports('image')))


# An input method daemon: IBus, started by the run (run_input_e2e.sh), with Debian's engines.
def ibus_engine(name):
    """Makes the daemon's engine NAME for every field, and waits until it says so (the command's
    status does not tell)."""
    subprocess.run(['ibus', 'engine', name], capture_output=True)
    if until(lambda: run('ibus', 'engine').strip() == name) is not True:
        raise Row(f'IBus did not take the engine {name}')


def ibus_candidates():
    """The place of IBus's candidate window on the X screen, or None while it does not show (the
    daemon starts its panel in its own time: none yet is not shown yet)."""
    panels = subprocess.run(['pgrep', '-x', 'ibus-ui-gtk3'], capture_output=True, text=True).stdout
    for panel in panels.split():
        try:
            ids = run('xdotool', 'search', '--onlyvisible', '--pid', panel).split()
        except subprocess.CalledProcessError:
            continue
        for w in ids:
            g = dict(line.split('=', 1) for line in
                     run('xdotool', 'getwindowgeometry', '--shell', w).split())
            return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])
    return None


def ibus_compose_commit(t):
    ibus_engine('xkb:us::eng')
    t.click('a')
    t.type('ab')
    t.key('Left')
    t.expect_value('a', 'ab')
    ibus_engine('anthy')
    # Romaji becomes kana in the pre-edit, shown in the field at the caret as it is typed.
    t.type('nihongo')
    t.expect_event('compositionstart', target='a')
    t.expect('the pre-edit in the page',
             lambda ev: any(e['ev'] == 'preedit' and e['data'] == 'にほんご' for e in ev),
             lambda ev: t.events('preedit')[-2:])
    t.expect_value('a', 'aにほんごb')
    # Space converts; Return commits the conversion where the caret was.
    t.key('space')
    t.expect('the conversion in the pre-edit',
             lambda ev: any(e['ev'] == 'preedit' and e['data'] == '日本語' for e in ev),
             lambda ev: t.events('preedit')[-2:])
    t.key('Return')
    t.expect_event('compositionend', target='a', data='日本語')
    t.expect_value('a', 'a日本語b')
    # The caret is after the commit.
    t.type('X')
    t.expect_value('a', 'a日本語Xb')


def ibus_find_in_page(t):
    ibus_engine('xkb:us::eng')
    t.click('a')
    t.key('ctrl+f')
    t.expect_popup(True)
    t.expect_event('keydown', key='f', mods='C')
    t.settled()
    opened = t.page.last_seq()
    ibus_engine('anthy')
    # Composed in the bar's entry; Return commits it there, and only the next one goes on.
    t.type('nihongo')
    t.key('Return')
    found_at(t, 'kana-1', 'にほんご')
    t.key('Return')
    found_at(t, 'kana-2', 'にほんご')
    t.settled()
    got = [e for e in t.events() if e['seq'] > opened and e['ev'] in
           ('keydown', 'input', 'preedit', 'compositionstart')]
    if got:
        raise Row(f'the page got the bar\'s keys: {got[:5]}')
    t.key('Escape')
    t.expect_popup(False)


def ibus_candidate_window(t):
    ibus_engine('anthy')
    t.click('a')
    t.type('kanji')
    t.expect_event('compositionstart', target='a')
    caret = t.events('compositionstart')[-1]
    # The second space opens the list of candidates.
    t.key('space', 'space')
    place = until(ibus_candidates)
    if not place:
        raise Row('no candidate window')
    # Its top left corner under the text: from the composition's start to the converted word's end,
    # and from the text's middle to the field's bottom edge.
    x, top, bottom = (t.origin[0] + caret['x'] * t.scale, t.origin[1] + caret['top'] * t.scale,
                      t.origin[1] + caret['bottom'] * t.scale)
    height = bottom - top
    if not (x - 4 <= place[0] <= x + 40 * t.scale and top + height // 2 <= place[1] <= bottom + 4):
        raise Row(f'the candidate window is at {place[0]},{place[1]}, the composition starts at '
                  f'{x}, the field from {top} to {bottom}')
    t.key('Escape', 'Escape')
    if until(lambda: ibus_candidates() is None) is not True:
        raise Row('the candidate window stayed after Escape')


def ibus_return_commits(t):
    ibus_engine('anthy')
    t.click('f')
    t.type('nihongo')
    t.expect_event('preedit', data='にほんご')
    t.key('Return')
    t.expect_event('compositionend', target='f', data='にほんご')
    t.expect_value('f', 'にほんご')
    # Out of composition, Return submits: once, with the committed text.
    t.key('Return')
    t.expect_event('submit', value='にほんご')
    t.settled()
    if len(t.events('submit')) != 1:
        raise Row(f'submitted {t.events("submit")}')


def ibus_fast_typing(t):
    ibus_engine('anthy')
    t.click('a')
    xdo('type', '--delay', 5, 'watashinonamaehanakanodesu')
    t.expect_event('preedit', data='わたしのなまえはなかのです')
    t.key('Return')
    t.expect_value('a', 'わたしのなまえはなかのです')


def ibus_passed_on(t):
    # The keyboard engine hands every key back to the program: each reaches the page once, in
    # order, typed as fast as a user types.
    ibus_engine('xkb:us::eng')
    t.click('a')
    text = 'Hello, World! (1+2=3) fast'
    xdo('type', '--delay', 5, text)
    t.expect_value('a', text)
    t.settled()
    keys = [e['key'] for e in t.events('keydown') if e['target'] == 'a' and e['key'] != 'Shift']
    if ''.join(keys) != text:
        raise Row(f'the page got the keys {keys}')


def ibus_focus_out(t):
    # The window loses the focus in the middle of a composition and gets it back: the pre-edit is
    # committed as it stood (by then, as in the on-screen view), and typing goes on after it.
    ibus_engine('anthy')
    t.click('a')
    t.type('kana')
    t.expect_event('preedit', data='かな')
    root = run('xdotool', 'search', '--maxdepth', '0', '--name', '').split()[0]
    xdo('windowfocus', '--sync', root)
    xdo('windowfocus', '--sync', t.window)
    t.expect_event('compositionend', target='a', data='かな')
    t.type('ne')
    t.key('Return')
    t.expect_value('a', 'かなね')


# The browser's keys and buttons for the history and reload, when the page leaves them unhandled.
def history_moves(back, forward):
    def row(t):
        t.click('nav')
        t.expect_event('pushed')
        back(t)
        t.expect_event('popstate', n=1)
        forward(t)
        t.expect_event('popstate', n=2)
    return row


def reloads(*keys):
    def row(t):
        for key in keys:
            loads = len(t.events('loaded'))
            t.key(key)
            t.expect(f'a reload for {key}', lambda ev: len([e for e in ev if e['ev'] == 'loaded'
                                                           and e['navigation'] == 'reload']) > loads,
                     lambda ev: [e for e in ev if e['ev'] in ('loaded', 'keydown')][-4:])
    return row


# The browser's zoom, when the page leaves its keys and Ctrl+wheel alone.
def expect_zoom(t, level):
    """The page's width in CSS pixels says the zoom: the view's width over the level."""
    width = t.viewport[0] / level
    def current(events):
        sizes = [e['width'] for e in events if e['ev'] == 'resize']
        return sizes[-1] if sizes else t.viewport[0]
    t.expect(f'the page at {level:.0%}', lambda ev: abs(current(ev) - width) <= 1,
             lambda ev: f'{current(ev)} CSS pixels wide, not {width:.0f}')


def zoom_keys(t):
    t.click('plain')
    for key, level in [('ctrl+plus', 1.1), ('ctrl+plus', 1.25), ('ctrl+0', 1),
                       ('ctrl+KP_Add', 1.1), ('ctrl+KP_Subtract', 1), ('ctrl+minus', 0.9)]:
        t.key(key)
        expect_zoom(t, level)
    # A click lands on what the zoomed page draws under the pointer: the middle of the box at
    # 90 % is outside where it is at 100 %.
    left, top, width, height = t.boxes['plain']
    x, y = (left + width / 2) * 0.9, (top + height / 2) * 0.9
    assert not top <= y < top + height
    xdo('mousemove', '--sync', round(t.origin[0] + x * t.scale), round(t.origin[1] + y * t.scale))
    xdo('click', 1)
    t.expect_event('click', target='plain')
    t.key('ctrl+equal')
    expect_zoom(t, 1)


def page_keeps_zoom_keys(t):
    t.click('keep')
    t.expect_event('focus', target='keep')
    t.key('ctrl+plus', 'ctrl+minus', 'ctrl+0')
    t.expect_event('kept', key='0', mods='C')
    t.expect_none('resize')


def zoom_keys_azerty(t):
    """On a French layout the digits need Shift: Ctrl and the key of 0 and à is Ctrl+0."""
    t.click('plain')
    layout('fr')
    try:
        for key, level in [('ctrl+equal', 1.1), ('ctrl+agrave', 1), ('ctrl+minus', 0.9),
                           ('ctrl+shift+agrave', 1)]:
            t.key(key)
            expect_zoom(t, level)
    finally:
        layout('us')


def ctrl_wheel_zooms(t):
    x, y = t.point('plain')
    xdo('mousemove', '--sync', x, y)
    holding('ctrl', lambda: xdo('click', 4))
    expect_zoom(t, 1.1)
    holding('ctrl', lambda: xdo('click', 5))
    expect_zoom(t, 1)
    # Zoomed, not scrolled.
    t.expect_none('scroll')


# The unread count of the page's title on the program's icon, as a dock hears it on the session bus.
def unread_count(t):
    monitor = subprocess.Popen(
        ['dbus-monitor', '--session',
         "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'"],
        stdout=subprocess.PIPE, text=True)
    heard = []
    threading.Thread(target=lambda: heard.extend(monitor.stdout), daemon=True).start()
    def updates():
        """Each Update's count and whether it shows, in the order heard."""
        text = ''.join(heard)
        return re.findall(r'application://org\.quill\.Quill\.desktop.*?"count"\s+variant\s+int64 (\d+)'
                          r'.*?"count-visible"\s+variant\s+boolean (true|false)', text, re.S)
    try:
        # The monitor is listening once it has heard its own name given.
        if not until(lambda: 'NameAcquired' in ''.join(heard)):
            raise Row('dbus-monitor did not start')
        t.click('unread')
        t.expect_event('title', title='(3) Boîte de réception')
        if not until(lambda: ('3', 'true') in updates()):
            raise Row(f'no count of 3 on the icon: heard {updates()}')
        t.click('unread')
        t.expect_event('title', title='Saisie')
        if not until(lambda: updates() and updates()[-1] == ('0', 'false')):
            raise Row(f'the count was not cleared: heard {updates()}')
    finally:
        monitor.kill()


def page_keeps_browser_keys(t):
    t.click('nav')
    t.expect_event('pushed')
    t.click('keep')
    t.expect_event('focus', target='keep')
    t.key('alt+Left', 'F5', 'ctrl+r', 'ctrl+shift+r')
    t.expect_event('kept', key='R', mods='CS')
    t.expect_none(('popstate', 'loaded'))

# The context menu's link and image items, by their mnemonics.
def png_size(data):
    """The width and height of a PNG image, or None for anything else."""
    if not data or data[:8] != b'\x89PNG\r\n\x1a\n' or data[12:16] != b'IHDR':
        return None
    return int.from_bytes(data[16:20], 'big'), int.from_bytes(data[20:24], 'big')


def xclip_get_bytes(selection, target):
    try:
        return subprocess.run(['xclip', '-o', '-selection', selection, '-t', target], check=True,
                              capture_output=True, timeout=5).stdout
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return None


def opened_in_browser():
    opened = os.environ['QUILL_E2E_OPENED']
    return open(opened).read().splitlines() if os.path.exists(opened) else []


def named_window(t, title):
    """The place and size of the program's shown window of that title, or None."""
    for w in t.popups():
        try:
            if run('xdotool', 'getwindowname', w).strip() != title:
                continue
            g = dict(line.split('=', 1) for line in
                     run('xdotool', 'getwindowgeometry', '--shell', w).split())
        except subprocess.CalledProcessError:
            continue  # gone meanwhile
        return int(g['X']), int(g['Y']), int(g['WIDTH']), int(g['HEIGHT'])
    return None


def fits_over_window(t, title):
    """Waits for the program's window of that title to lie over the main window, no wider than it;
    returns its place and size."""
    def fitting():
        box = named_window(t, title)
        if not box:
            return None
        x, _, width, _ = box
        left, _, window_width, _ = t.window_box()
        return box if width <= window_width and left <= x and x + width <= left + window_width else None
    box = until(fitting)
    if not box:
        raise Row(f'{title!r} at {named_window(t, title)}: not within the window at {t.window_box()}')
    return box


def open_link_in_browser(t):
    # A link of the service's own site, which a click would follow in the view: the item hands it
    # to the default browser all the same.
    before = len(opened_in_browser())
    t.click('link', button=3)
    t.expect_popup(True)
    t.key('o')
    got = lambda: [uri for uri in opened_in_browser()[before:]
                   if uri.endswith('/fr/application/elsewhere')]
    if not until(got):
        raise Row(f'the default browser was given {opened_in_browser()[before:]}')
    t.expect_popup(False)
    t.expect_none('click')


def copy_link_address(t):
    xclip_set('clipboard', 'before')
    t.click('away', button=3)
    t.expect_popup(True)
    t.key('l')
    if until(lambda: xclip_get('clipboard') == 'https://elsewhere.example/page') != True:
        raise Row(f'the clipboard holds {xclip_get("clipboard")!r}')
    t.expect_none('click')


def copy_image(t):
    xclip_set('clipboard', 'before')
    t.click('photo', button=3)
    t.expect_popup(True)
    t.key('m')
    if until(lambda: png_size(xclip_get_bytes('clipboard', 'image/png')) == (24, 24)) != True:
        data = xclip_get_bytes('clipboard', 'image/png')
        raise Row(f'the clipboard holds no 24 x 24 PNG: {data[:24] if data else data!r}')


def save_image_as(t):
    saved = os.path.join(os.environ['QUILL_E2E_DOWNLOADS'], 'photo.png')
    if os.path.exists(saved):
        os.remove(saved)
    t.click('photo', button=3)
    t.expect_popup(True)
    t.key('s')
    # The file chooser, in the download folder with the image's name, over the window.
    fits_over_window(t, 'Save Image')
    t.key('Return')
    def arrived():
        return os.path.exists(saved) and png_size(open(saved, 'rb').read()) == (24, 24)
    if until(arrived) != True:
        raise Row(f'nothing arrived at {saved}: {os.listdir(os.path.dirname(saved))}')
    # The download strip shows it; dismissed as in the strip's own row.
    if not until(lambda: named_window(t, 'Save Image') is None):
        raise Row('the file chooser stayed open')
    box = until(lambda: t.popups() and t.popup())
    if not box:
        raise Row('the download strip did not show the image')
    x, y, width, height = box
    xdo('mousemove', '--sync', x + width - 42, y + 24)
    xdo('click', 1)
    t.expect_popup(False)
    os.remove(saved)


# <input type=color>: the colour chooser over the window, a swatch picked.
def colour_events(t):
    return [(e['ev'], e['value']) for e in t.events() if e.get('target') == 'colour' and
            e['ev'] in ('input', 'change')]


def colour_picked(t):
    t.click('colour')
    x, y, width, height = fits_over_window(t, 'Choose a Colour')
    # The palette's first swatch, at its top left; a double click chooses it.
    xdo('mousemove', '--sync', x + 24, y + 24)
    xdo('click', '--repeat', 2, '--delay', 80, 1)
    t.expect_popup(False)
    def chosen(ev):
        events = colour_events(t)
        values = {value for _, value in events}
        return ({kind for kind, _ in events} == {'input', 'change'} and len(values) == 1 and
                re.fullmatch('#[0-9a-f]{6}', next(iter(values))) and '#336699' not in values)
    t.expect('input then change with the chosen colour', chosen, lambda ev: colour_events(t))


def colour_escape(t):
    t.click('colour')
    fits_over_window(t, 'Choose a Colour')
    t.key('Escape')
    t.expect_popup(False)
    t.expect_none(('input', 'change'), target='colour')



# Find in page: the bar's keys go to the bar's entry; where the match is, the page's selection says.
def found_at(t, element, word='quokka'):
    def last(events):
        sel = [e for e in events if e['ev'] == 'selection']
        return sel[-1] if sel else None
    t.expect(f'the match at {element}',
             lambda ev: (last(ev) or {}).get('at') == element and
             last(ev)['text'].lower() == word,
             lambda ev: last(ev))


def find_in_page(t):
    t.click('a')
    t.expect_event('focus', target='a')
    t.key('ctrl+f')
    t.expect_popup(True)
    # The page had Ctrl+F first; from here on, until Escape, it gets no key.
    t.expect_event('keydown', key='f', mods='C')
    t.settled()
    opened = t.page.last_seq()
    t.type('quokka')
    found_at(t, 'find-1')
    for key, element in [('Return', 'find-2'), ('F3', 'find-3'), ('ctrl+g', 'find-1'),
                         ('shift+Return', 'find-3'), ('shift+F3', 'find-2'),
                         ('ctrl+shift+g', 'find-1')]:
        t.key(key)
        found_at(t, element)
    # Nothing typed into the bar reached the page.
    t.settled()
    got = [e for e in t.events() if e['seq'] > opened and e['ev'] in ('keydown', 'input')]
    if got:
        raise Row(f'the page got the bar\'s keys: {got[:5]}')
    x, y, w, h = t.popup()
    wx, wy, ww, wh = t.window_box()
    if not (wx <= x and x + w <= wx + ww and wy <= y and y + h <= wy + wh):
        raise Row(f'the find bar at {(x, y, w, h)} is not within the window at {(wx, wy, ww, wh)}')
    t.key('Escape')
    t.expect_popup(False)
    # The page has the focus again, in the field it had it in (the match is the page's
    # selection, as in a browser).
    t.expect_event('window-focus', active='a')
    t.type('z')
    t.expect_event('keydown', key='z', target='a')


def find_nothing(t):
    t.click('a')
    t.expect_event('focus', target='a')
    t.key('ctrl+f')
    t.expect_popup(True)
    t.type('zebra')
    t.key('Return', 'Escape')
    t.expect_popup(False)
    # Nothing found, nothing moved: what is typed next goes on in the field.
    t.type('ok')
    t.expect_value('a', 'ok')


def page_keeps_find(t):
    t.click('ownfind')
    t.expect_event('focus', target='ownfind')
    t.key('ctrl+f')
    t.expect_event('own-find', mods='C')
    # A key after it is handled after it: once the page has it, the program has had Ctrl+F back.
    t.type('x')
    t.expect_value('ownfind', 'x')
    if t.visible_windows() > 1:
        raise Row('the find bar opened for a Ctrl+F the page kept')

ROWS = [
    ('shifted characters', typing('Hello, World! (1+2=3)')),
    ('an e-mail address', typing('user@example.com')),
    ('a password with symbols', typing('P4ss_w0rd#%&*{}|~')),
    ('AltGr characters', altgr),
    ('dead keys', dead_keys),
    ('a compose sequence', compose),
    ('Ctrl+Shift+U hex entry', hex_entry),
    ('a held key repeats', key_repeat),
    ('Ctrl+A then Delete', select_all_delete),
    ('Ctrl+C, a click in another field, Ctrl+V', copy_paste),
    ('Ctrl+X then Ctrl+V', cut_paste),
    ('undo and redo', undo_redo),
    ('Ctrl+Left by word', caret_moves('one two three', ['ctrl+Left'], 'X', 'one two Xthree')),
    ('Ctrl+Right by word', caret_moves('one two', ['Home', 'ctrl+Right'], 'X', 'oneX two')),
    ('Shift+Left selects', caret_moves('abcd', ['shift+Left', 'shift+Left'], 'Z', 'abZ')),
    ('Shift+Home selects', caret_moves('one two', ['shift+Home'], 'Z', 'Z')),
    ('Shift+End selects', caret_moves('one two', ['Home', 'shift+End'], 'Z', 'Z')),
    ('Tab and Shift+Tab', tab_order),
    ('Return submits a form', return_submits),
    ('PageDown, Space and arrows scroll the page', scroll_keys),
    ('the wheel scrolls the page', wheel),
    ('select: Down then Return', select_keys),
    ('select: a typed letter', select_letter),
    ('select: Escape closes it', select_escape),
    ('select: a click on an item', select_click),
    ('right click on an element with its own menu', right_click_own_menu),
    ('right click on a button opens the menu, presses nothing', right_click_button),
    ('right click on a link opens the menu, follows nothing', right_click_link),
    ('the Menu key opens the menu at the field', menu_key('Menu')),
    ('Shift+F10 opens the menu at the field', menu_key('shift+F10')),
    ('the context menu pastes', context_menu_paste),
    ('a middle click pastes the primary selection', middle_click),
    ('Ctrl+V pastes from another program', clipboard_in),
    ('Ctrl+C copies to another program', clipboard_out),
    ('a selection in the page is the primary selection', primary_out),
    ('a double click selects a word', double_click_word),
    ('a triple click selects a line', triple_click_line),
    ('a drag selects', drag_select),
    ('alert: Return closes it', dialog('alert', ['Return'], 'closed')),
    ('confirm: Return accepts', dialog('confirm', ['Return'], True)),
    ('confirm: Escape refuses', dialog('confirm', ['Escape'], False)),
    ('prompt: typed text and Return', dialog('prompt', ['Return'], 'Zoé Bob', text='Zoé Bob')),
    ('the file chooser: a typed path and Return', file_chooser),
    ('HTTP login: user, Tab, password, Return', http_login),
    ('a sign-in pop-up: opened, says hello, answered, closed by its page', signin_popup),
    ('a download shows in the strip, dismissed with a click', download_strip),
    ("a misspelt word: the menu's suggestion replaces it", spelling_suggestion),
    ('a misspelt word typed right after the click into a field pointed at is underlined',
     spelling_marks),
    ('a link to another site opens in the default browser, the page stays', link_to_another_site),
    ("the context menu's Open Link in Browser hands the link to the default browser",
     open_link_in_browser),
    ("the context menu's Copy Link Address puts the address on the clipboard", copy_link_address),
    ("the context menu's Copy Image puts the image's pixels on the clipboard", copy_image),
    ("the context menu's Save Image As… saves the image into the download folder", save_image_as),
    ('a colour field: a swatch picked in our chooser over the window sets it', colour_picked),
    ('a colour field: Escape closes the chooser, nothing changes', colour_escape),
    # The window's state reaches the page.
    ('minimised by the window manager, then restored: hidden, then visible with its focus',
     window_away(minimise_by_window_manager, restore_by_window_manager)),
    ('minimised by its own Minimise button, then restored: hidden, then visible with its focus',
     window_away(minimise_button, restore_by_window_manager)),
    ('on another workspace, then back: hidden, then visible with its focus',
     window_away(workspace(1), workspace(0))),
    # Modifiers held at pointer events, and the page first for undo and redo.
    ('Shift+click picks a run in a list', shift_click_list),
    ('Ctrl+click adds to and takes from a list', ctrl_click_list),
    ('Shift+click extends a text selection', shift_click_text),
    ('Shift+wheel scrolls sideways', shift_wheel),
    ('Ctrl+wheel goes to the page, which keeps it', ctrl_wheel),
    ('Alt+drag reaches the page', alt_drag),
    ("the page's own undo and redo", own_undo_redo),
    # Drag and drop.
    ('a drag within the page reorders a list', drag_within_page),
    ('Escape cancels a drag within the page', drag_escape),
    ('a file dropped from another program is read by the page', file_dropped_in),
    ('a folder dropped from another program is not given to the page', folder_dropped_in),
    ('a text dropped from another program', text_dropped_in),
    ('a link dropped from another program', link_dropped_in),
    ('a selected text dragged out to another program', text_dragged_out),
    ('a link dragged out to another program', link_dragged_out),
    ('an image dragged out to another program', image_dragged_out),
    # The browser's keys and buttons.
    ('Alt+Left and Alt+Right go back and forward in the history',
     history_moves(lambda t: t.key('alt+Left'), lambda t: t.key('alt+Right'))),
    ("the mouse's back and forward buttons go back and forward in the history",
     history_moves(lambda t: t.click('plain', button=8), lambda t: t.click('plain', button=9))),
    ('F5 and Ctrl+R reload the page', reloads('F5', 'ctrl+r')),
    ('Shift+F5 and Ctrl+Shift+R reload it past the cache', reloads('shift+F5', 'ctrl+shift+r')),
    ('a page that keeps the history and reload keys gets them, and nothing else happens',
     page_keeps_browser_keys),
    ('Ctrl+plus, Ctrl+minus, Ctrl+0 and the keypad zoom the page, and a click lands where it shows',
     zoom_keys),
    ('on a French layout, Ctrl and the key of 0 set the zoom back', zoom_keys_azerty),
    ('a page that keeps the zoom keys gets them, and the page is not zoomed', page_keeps_zoom_keys),
    ('Ctrl+wheel that the page leaves alone zooms it', ctrl_wheel_zooms),
    ("a count in the page's title is shown on the program's icon, and cleared", unread_count),
    ('find in page: Ctrl+F, a word, next and previous by Return, F3 and Ctrl+G, Escape gives the '
     'keys back', find_in_page),
    ('find in page: a word that is not there, Escape, typing goes on in the field', find_nothing),
    ('a page that keeps Ctrl+F for its own find gets it, and no find bar opens', page_keeps_find),
]

# Run with --ibus, in a session whose input method is IBus.
IBUS_ROWS = [
    ('IBus: Japanese composed in the pre-edit at the caret and committed', ibus_compose_commit),
    ('IBus: the candidate window at the caret', ibus_candidate_window),
    ('IBus: Return during composition commits, submits nothing', ibus_return_commits),
    ('IBus: fast typing during composition, nothing lost or doubled', ibus_fast_typing),
    ('IBus: keys the engine passes on reach the page once, in order', ibus_passed_on),
    ('IBus: the focus leaving and coming back commits the composition', ibus_focus_out),
    ('IBus: Japanese composed in the find bar, Return commits it there, then goes on',
     ibus_find_in_page),
]


def main():
    events, pid = sys.argv[1:3]
    names = sys.argv[3:]
    wayland = None
    table_rows = ROWS
    if names[:1] == ['--ibus']:
        table_rows = IBUS_ROWS
        names = names[1:]
    if names[:1] == ['--wayland']:
        wayland = tuple(int(v) for v in names[1].split(','))
        names = names[2:]
    only = set(names)
    table = Table(events, pid, wayland)
    passed = failed = skipped = 0
    # On a nested weston under load, a menu now and then does not open for its click (about one
    # in twenty-five opened under two busy loops): there a failed row gets one more try, and says so.
    tries = 2 if wayland else 1
    for name, row in table_rows:
        if only and name not in only:
            continue
        for attempt in range(1, tries + 1):
            try:
                table.reset()
                row(table)
                print(f'ok: {name}', flush=True)
                passed += 1
                break
            except Skip as e:
                print(f'skip: {name}: {e}', flush=True)
                skipped += 1
                break
            except (Row, subprocess.CalledProcessError) as e:
                # Whatever the row left open goes before the next.
                xdo('key', 'Escape')
                if attempt < tries:
                    print(f'retry: {name}: {e}', flush=True)
                    continue
                print(f'FAIL: {name}: {e}', flush=True)
                failed += 1
    for owner in _owners:
        owner.kill()
    print(f'{passed} passed, {failed} failed, {skipped} skipped')
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
