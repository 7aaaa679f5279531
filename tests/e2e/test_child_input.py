"""What a small child's hands do, with real X input: a keyboard banged on, a
double click, a key held down, a tap on the enlarged picture, clicks made
during a sound just before leaving, and the switch between windows."""

import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ACTIVITIES = {1: "Plinkett - Letters", 2: "Plinkett - Numbers", 3: "Plinkett - Colors", 4: "Plinkett - Shapes",
              5: "Plinkett - Animals", 6: "Plinkett - Sounds", 7: "Plinkett - Peek-a-Boo", 8: "Plinkett - Doodle",
              9: "Plinkett - Music"}
LETTERS, SHAPES, DOODLE, MUSIC = 1, 4, 8, 9
# The windows whose first settings field is their mode (browse 0, quiz 1).
MODE_FIRST = range(1, 7)


class ChildInput(harness.TestCase):
    def open_activity(self, app, index):
        harness.click(*harness.layout().menu_button(index))
        self.assertTrue(harness.wait_window(ACTIVITIES[index], 20), "%s did not open" % ACTIVITIES[index])
        self.assertTrue(harness.wait_window_gone(harness.MENU_TITLE, 10))
        time.sleep(0.3)

    @staticmethod
    def plays(app, start):
        """The sounds played since sound line `start` (a cut-off is no sound)."""
        return [s for s in app.sounds()[start:] if s != "stop"]

    def quiet_sounds(self, app, seconds=1.0, timeout=20):
        """Waits until no sound line has come for `seconds`; returns the count."""
        end = harness.now() + timeout
        n, since = len(app.sounds()), harness.now()
        while harness.now() < end:
            time.sleep(0.1)
            m = len(app.sounds())
            if m != n:
                n, since = m, harness.now()
            elif harness.now() - since >= seconds:
                break
        return n

    def test_a_banged_keyboard_leaves_no_window(self):
        rng = random.Random(8)
        keys = ["Tab", "space", "Return", "KP_Enter", "Escape", "ISO_Left_Tab"] + list("qwertyzxcvb")
        for index in [None] + sorted(ACTIVITIES):
            title = ACTIVITIES.get(index, harness.MENU_TITLE)
            with self.subTest(title):
                app = self.plinkett(settings=harness.settings_line(index, [0]) if index in MODE_FIRST else "keep")
                if index:
                    self.open_activity(app, index)
                start = len(app.sounds())
                # Tab to each button in turn and press it, then bang at random.
                burst = ["Tab", "space", "Tab", "Return", "Tab", "KP_Enter", "Tab", "space", "Tab", "space"]
                burst += [rng.choice(keys) for _ in range(60)]
                harness.xdo("key", "--delay", 15, *burst)
                time.sleep(0.8)
                self.assertTrue(app.running(), "the keys ended the program")
                self.assertTrue(harness.find_windows(title), "the keys left %s" % title)
                if index and index not in (LETTERS, DOODLE, MUSIC):
                    # No key means anything here: nothing is pressed, nothing plays.
                    self.assertEqual(self.plays(app, start), [])
                app.stop()

    def test_right_and_middle_clicks_act_as_left_clicks(self):
        app = self.plinkett(settings=harness.settings_line(SHAPES, [0, 1]))
        where = harness.layout()
        first = len(app.sounds())
        x, y = where.menu_button(SHAPES)
        harness.xdo("mousemove", "--sync", x, y, "click", 3)  # right
        self.assertTrue(harness.wait_window(ACTIVITIES[SHAPES], 20), "a right click on the menu opened nothing")
        self.assertTrue(harness.wait_window_gone(harness.MENU_TITLE, 10))
        time.sleep(0.3)
        start = len(app.sounds())
        x, y = where.shapes_cell(1)
        harness.xdo("mousemove", "--sync", x, y, "click", 2)  # middle
        self.assertTrue(app.wait_sound(r"play \w+\.wav wait", start=start, timeout=10),
                        "a middle click on a cell played nothing: %s" % app.sounds()[first:])
        self.quiet_sounds(app, 0.5)
        x, y = where.shapes_panel_button("exit")
        harness.xdo("mousemove", "--sync", x, y, "click", 3)
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "a right click on Exit did not leave")

    def test_a_double_click_on_the_right_letter_is_praised_once(self):
        app = self.plinkett(settings=harness.settings_line(LETTERS, [1, 2, 1]))  # quiz, words, quiz letter shown
        self.open_activity(app, LETTERS)
        m = app.wait_sound(r"play ([A-Z])\.wav wait", timeout=15)
        self.assertTrue(m, "no question was asked: %s" % app.sounds())
        self.quiet_sounds(app, 1.2)  # the question's word too
        start = len(app.sounds())
        x, y = harness.layout().letters_cell(ord(m.group(1)) - 64)
        harness.xdo("mousemove", "--sync", x, y, "click", "--repeat", 2, "--delay", 60, 1)
        self.assertTrue(app.wait_sound(r"play tada\.wav wait", start=start, timeout=15), app.sounds()[start:])
        # The next question, and then long enough for a held second click to be answered.
        tada = len(app.sounds())
        self.assertTrue(app.wait_sound(r"play [A-Z]\.wav wait", start=tada, timeout=15), app.sounds()[start:])
        self.quiet_sounds(app, 3)
        after = self.plays(app, start)
        self.assertEqual(len([s for s in after if "praise" in s.lower()]), 1, after)
        self.assertFalse([s for s in after if "uhoh" in s.lower()], after)

    def test_a_held_key_gives_one_answer(self):
        app = self.plinkett(settings=harness.settings_line(LETTERS, [0, 2]))  # browse, letters and words
        self.open_activity(app, LETTERS)
        start = len(app.sounds())
        harness.xdo("keydown", "a")
        time.sleep(2)
        harness.xdo("keyup", "a")
        self.quiet_sounds(app, 1.5)
        after = self.plays(app, start)
        self.assertEqual([s for s in after if s.lower() == "play a.wav wait"], ["play A.wav wait"], after)
        self.assertEqual(len(after), 2, after)  # the letter and its word, once

    def test_a_tap_on_the_enlarged_cell_plays_nothing_else(self):
        app = self.plinkett(settings=harness.settings_line(LETTERS, [0, 2]))
        self.open_activity(app, LETTERS)
        where = harness.layout()
        start = len(app.sounds())
        harness.click(*where.letters_cell(1))  # A: its big cell covers B, F and G
        self.assertTrue(app.wait_sound(r"play A\.wav wait", start=start, timeout=10))
        harness.click(*where.letters_cell(7))  # on the big apple, over G
        self.quiet_sounds(app, 3)  # longer than the pauses of an answer
        after = self.plays(app, start)
        self.assertEqual([s.lower() for s in after], ["play a.wav wait", "play apple.wav wait"], after)

    def test_clicks_made_before_leaving_during_a_sound_are_dropped(self):
        app = self.plinkett(settings=harness.settings_line(SHAPES, [0, 1]))  # browse, names shown
        self.open_activity(app, SHAPES)
        where = harness.layout()
        xt = harness.XTest()
        try:
            start = len(app.sounds())
            # During the first cell's name, the mode button and a second cell
            # (both held for after the sound), then the door: the window goes
            # at once, and what was held for it goes nowhere.
            xt.click(*where.shapes_cell(1))
            xt.click(*where.shapes_panel_button("mode"))
            xt.click(*where.shapes_cell(2))
            xt.click(*where.shapes_panel_button("exit"))
        finally:
            xt.close()
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 10), "the exit was lost")
        self.quiet_sounds(app, 1.5)
        after = self.plays(app, start)
        self.assertEqual(len(after), 1, "only the first cell's name may play: %s" % after)
        harness.click(*where.menu_exit())
        self.assertEqual(app.wait_exit(15), 0)
        with open(app.settings_path, "rb") as f:
            shapes = f.read().decode("latin-1").split("\r\n")[SHAPES - 1]
        self.assertEqual(shapes.split(",")[0], "0", "the held mode click reached the window after its exit")


if __name__ == "__main__":
    harness.main()
