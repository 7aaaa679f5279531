"""Where the windows put the controls the tests click, read from the program
itself: BUILD_DIR/tests/layout_dump builds and opens every window offscreen
at a screen size, with the shipped media and settings, and lists each named
control's rectangle in screen pixels. (A board whose names a test hides
makes its cells taller, downwards: the centre of a cell with its name shown
lies inside it either way.)
The tests click controls by name; the only arithmetic left here is for
points inside one control (a key of the keyboard, an arrow of a spin
button). A name the dump does not have fails loudly (MissingControl), never
as a click somewhere else.

Windows are named as in the dump: "menu", an activity by its menu button's
index (1, 2 ...), "options", "sound editor" and "peek editor". A dealt board
shows other pictures in its cells on each visit, in the same places."""

import functools
import json
import os
import subprocess

from . import common
from .common import menu_tips
from .xscreen import screen_size

MENU = "menu"
OPTIONS = "options"
SOUND_EDITOR = "sound editor"
PEEK_EDITOR = "peek editor"


def activity(tip):
    """The window (menu index) of the activity whose menu button has the tip `tip`."""
    return menu_tips().index(tip) + 1


class MissingControl(LookupError):
    pass


@functools.lru_cache(maxsize=None)
def dump(width, height):
    """{window: {"window": rect, "controls": {name: rect}}} at a screen of width x height pixels."""
    tool = os.path.join(common.BUILD_DIR, "tests", "layout_dump")
    out = subprocess.run([tool, os.path.join(common.BUILD_DIR, "run"), str(width), str(height)],
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (tool, out.returncode, out.stderr.strip()))
    return json.loads(out.stdout)["windows"]


class Layout:
    """The windows' controls on a screen of width x height pixels."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.windows = dump(width, height)

    def _window(self, window):
        w = self.windows.get(str(window))
        if w is None:
            raise MissingControl("no window %r in the layout at %dx%d (there are %s)"
                                 % (window, self.width, self.height, ", ".join(sorted(self.windows))))
        return w

    def rect(self, window, name):
        """(x, y, width, height) of control `name` of `window`, in screen pixels."""
        controls = self._window(window)["controls"]
        if name not in controls:
            raise MissingControl("no control %r in window %r at %dx%d" % (name, window, self.width, self.height))
        return tuple(controls[name])

    def window_rect(self, window):
        return tuple(self._window(window)["window"])

    def point(self, window, name, fx=0.5, fy=0.5, origin=None):
        """The point at fractions (fx, fy) of control `name` (its centre by
        default). `origin` is where the window's top left really is, for a
        dialog a window manager placed elsewhere than the program centred it."""
        x, y, w, h = self.rect(window, name)
        if origin is not None:
            wx, wy = self.window_rect(window)[:2]
            x, y = x - wx + origin[0], y - wy + origin[1]
        return int(x + fx * w), int(y + fy * h)

    def exit(self, window, origin=None):
        """A window's Exit button."""
        return self.point(window, "cmdExit", origin=origin)

    # ---- the menu

    def menu_button(self, i):
        return self.point(MENU, "picButton%d" % i)

    def menu_options(self):
        """The parent's "?" button."""
        return self.point(MENU, "cmdParent")

    def menu_exit(self):
        return self.exit(MENU)

    # ---- the boards: a cell in its place, whatever it shows this visit

    def cell(self, window, i):
        return self.point(window, "picHidden%d" % i)

    def picture(self, p):
        """Animals' picture `p` (Sounds lays its pictures out the same)."""
        return self.cell(activity("ANIMALS"), p)

    def picture_exit(self):
        return self.exit(activity("ANIMALS"))

    def letters_cell(self, i):
        return self.cell(activity("LETTERS"), i)

    def letters_picture(self, i):
        """The picture in Letters' cell `i` (the cell's other part shows its letter)."""
        return self.point(activity("LETTERS"), "picObject%d" % i)

    def shapes_cell(self, p):
        return self.cell(activity("SHAPES"), p)

    def shapes_panel_button(self, which):
        """Shapes' panel: its browse / quiz button ("mode") or its "exit"."""
        return self.point(activity("SHAPES"), {"mode": "cmdAsk", "exit": "cmdExit"}[which])

    def peek_cell(self, i):
        """Peek-a-Boo's cell `i` (1..6)."""
        return self.point(activity("PEEK-A-BOO"), "imgHidden%d" % i)

    # ---- Music

    # The keyboard is one control of 1000 x 1000 keyboard units: white keys
    # 1..9 are 100 units wide, the black keys 10.. 50 wide over its top two
    # thirds.
    BLACK_KEYS = [75, 175, 375, 475, 575, 775, 875]

    def music_key(self, note):
        x, y = (100 * note + 50, 850) if note < 10 else (self.BLACK_KEYS[note - 10] + 25, 300)
        return self.point(activity("MUSIC"), "picKey", x / 1000, y / 1000)

    def music_song(self, i):
        return self.point(activity("MUSIC"), "picButton%d" % i)

    def music_play(self):
        return self.point(activity("MUSIC"), "cmdPlay")

    def music_instrument(self, k):
        return self.point(activity("MUSIC"), "cmdSound%d" % k)

    def music_exit(self):
        return self.exit(activity("MUSIC"))

    # ---- Doodle

    def doodle_board(self):
        """(x, y, width, height) of the drawing board."""
        return self.rect(activity("DOODLE"), "picBoard")

    def doodle_board_point(self, fx, fy):
        return self.point(activity("DOODLE"), "picBoard", fx, fy)

    def doodle_back_swatch(self, i):
        """Back colour `i` (0..7) of the panel Erase shows."""
        return self.point(activity("DOODLE"), "lblBColor%d" % i)

    def doodle_line_swatch(self, i):
        return self.point(activity("DOODLE"), "lblColor%d" % i)

    def doodle_spin(self, up):
        """The pen width's spin button: its upper arrow, or its lower."""
        return self.point(activity("DOODLE"), "spnChoice", 0.5, 0.25 if up else 0.75)

    def doodle_button(self, name):
        """"open", "save", "erase", "print" or "exit"."""
        return self.point(activity("DOODLE"), "cmd" + name.capitalize())

    # ---- the parent's dialogs (`origin`: see point)

    def options(self, name, origin=None):
        return self.point(OPTIONS, name, origin=origin)

    def sound_editor(self, name, origin=None):
        return self.point(SOUND_EDITOR, name, origin=origin)

    def peek_editor(self, name, origin=None):
        return self.point(PEEK_EDITOR, name, origin=origin)


def layout():
    """The layout of the screen the tests run on."""
    return Layout(*screen_size())
