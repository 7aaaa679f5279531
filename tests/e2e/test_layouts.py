"""Every control the end-to-end tests click is in the program's own layout,
at the smallest and a large screen: a renamed or lost control fails here by
its name, not as a click beside it. Needs only the build (no servers)."""

import inspect
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import OPTIONS, PEEK_EDITOR, SOUND_EDITOR, activity  # noqa: E402

SIZES = [(1024, 768), (1920, 1080)]


def uses():
    """Each place helper of harness.Layout with every argument the tests and
    drivers give it."""
    windows = range(1, harness.MENU_BUTTONS + 1)
    return {
        "menu_button": [(i,) for i in windows],
        "menu_options": [()],
        "menu_exit": [()],
        "exit": [(w,) for w in windows] + [(d,) for d in (OPTIONS, SOUND_EDITOR, PEEK_EDITOR)],
        "cell": [(activity(tip), 1) for tip in ("LETTERS", "NUMBERS", "COLORS", "SHAPES", "ANIMALS", "SOUNDS")],
        "picture": [(p,) for p in range(1, 9)],
        "picture_exit": [()],
        "letters_cell": [(i,) for i in range(1, 27)],
        "letters_picture": [(1,)],
        "shapes_cell": [(p,) for p in range(1, 8)],
        "shapes_panel_button": [("mode",), ("exit",)],
        "peek_cell": [(i,) for i in range(1, 7)],
        "music_key": [(n,) for n in range(17)],
        "music_song": [(i,) for i in range(1, 9)],
        "music_play": [()],
        "music_instrument": [(k,) for k in range(3)],
        "music_exit": [()],
        "doodle_board": [()],
        "doodle_board_point": [(0.3, 0.8)],
        "doodle_back_swatch": [(i,) for i in range(8)],
        "doodle_line_swatch": [(i,) for i in range(8)],
        "doodle_spin": [(True,), (False,)],
        "doodle_button": [(b,) for b in ("open", "save", "erase", "print", "exit")],
        # With the controls the random-input driver aims at.
        "options": [(n,) for n in ("cmdEditNames", "chkPeekUser", "cmdSound", "Frame9", "cmdExit")],
        "sound_editor": [(n,) for n in ("lstFiles", "cmdPlay", "cmdRecord", "cmdExit")],
        "peek_editor": [(n,) for n in ("hsbPeek", "cmdPlay", "cmdRecord", "txtChoice", "filDisplay", "cmdUse",
                                       "cmdExit")],
    }


# What the helpers above are built on.
GENERAL = {"rect", "window_rect", "point"}


class Layouts(unittest.TestCase):
    def test_every_control_the_tests_use_is_laid_out_on_the_screen(self):
        table = uses()
        helpers = {n for n, f in inspect.getmembers(harness.Layout, inspect.isfunction) if not n.startswith("_")}
        self.assertEqual(helpers - GENERAL - set(table), set(), "place helpers this test does not check")
        for width, height in SIZES:
            where = harness.Layout(width, height)
            for name, calls in table.items():
                for args in calls:
                    with self.subTest(screen="%dx%d" % (width, height), use="%s%r" % (name, args)):
                        # A missing control raises MissingControl, naming it.
                        p = getattr(where, name)(*args)
                        x, y = p[:2]
                        self.assertTrue(0 <= x < width and 0 <= y < height, "%r is off the screen" % (p,))

    def test_a_name_the_windows_lack_fails_by_its_name(self):
        where = harness.Layout(*SIZES[0])
        cases = [(activity("MUSIC"), "picButton9"), ("menu", "cmdNothing"), ("no such window", "cmdExit"),
                 # Made but never placed by its window (Numbers shows 10 cells at a time).
                 (activity("NUMBERS"), "picHidden11")]
        for window, name in cases:
            with self.subTest(window=window, name=name):
                with self.assertRaisesRegex(harness.MissingControl, repr(str(window)) if window == "no such window"
                                            else repr(name)):
                    where.point(window, name)

    def test_a_dialog_point_follows_where_a_window_manager_put_the_dialog(self):
        where = harness.Layout(*SIZES[0])
        x, y, w, h = where.rect(OPTIONS, "cmdExit")
        wx, wy = where.window_rect(OPTIONS)[:2]
        self.assertEqual(where.options("cmdExit", origin=(wx + 5, wy + 30)), (x + w // 2 + 5, y + h // 2 + 30))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: %s BUILD_DIR" % sys.argv[0])
    harness.common.BUILD_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=sys.argv[:1], verbosity=2)
