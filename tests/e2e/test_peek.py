"""A parent's own Peek-a-Boo picture, set up and played for real: the menu's
"?" opens Options, "Pictures/Names" opens the Peek-a-Boo editor, a tone played
into the test microphone is recorded for item 1 and a word typed for it; in
the game (custom pictures, browse mode) the cell of item 1 plays that
recording at the speakers, and the word is kept in the settings file.

The sound server killed during a take: "Nothing was recorded.", no
recording left behind, and once the server is back the next take records."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_sound_server_restart import pulse  # noqa: E402

EDITOR = "Plinkett - Peek-a-Boo - Edit Pictures/Words"
GAME = "Plinkett - Peek-a-Boo"
WORD = "GRANDMA"
# Settings line 8 is Peek-a-Boo: browse mode, "Custom Pictures" on.
CUSTOM_BROWSE = harness.settings_line(8, {0: 0, 5: 1})


class PeekABoo(harness.TestCase):
    def tearDown(self):
        # Whatever happened, the next test finds a sound server.
        if subprocess.run(["pactl", "info"], capture_output=True, timeout=10).returncode != 0:
            pulse("start_pulse")
        super().tearDown()

    def open_editor(self):
        """Starts the program (custom pictures on) and opens the editor
        through Options; returns the program."""
        app = self.plinkett(settings=CUSTOM_BROWSE, extra_env={"XDG_DATA_HOME": os.path.join(self.root, "data")})
        harness.click(*harness.layout().menu_options())
        self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "the Options window did not open")
        harness.click(*harness.layout().options("cmdEditNames"))
        self.assertTrue(harness.wait_window(EDITOR, 10), "the Peek-a-Boo editor did not open")
        time.sleep(0.3)
        return app

    def test_a_recorded_custom_word_is_heard_in_the_game(self):
        app = self.open_editor()
        where = harness.layout()
        monitor = self.record_tone(app, where.peek_editor("cmdRecord"), "peek1.wav")

        # The item's word box.
        harness.click(*where.peek_editor("txtChoice"))
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True, timeout=10)
        subprocess.run(["xdotool", "type", "--delay", "30", WORD], check=True, timeout=10)
        harness.leave_editor_and_options(self, EDITOR)

        monitor.wait_silence(0.3)
        harness.click(*where.menu_button(7))
        self.assertTrue(harness.wait_window(GAME, 20), "Peek-a-Boo did not open")
        time.sleep(0.5)

        # The six cells: four along the top, two at the lower corners.
        heard = None
        for cell in range(1, 7):
            start = len(app.sounds())
            clicked = harness.now()
            harness.click(*where.peek_cell(cell))
            m = app.wait_sound(r"play (peek\d\.wav) wait", start=start, timeout=10)
            self.assertTrue(m, "a custom cell played nothing: %s" % app.sounds()[start:])
            if m.group(1) == "peek1.wav":
                first = monitor.first_sound(after=clicked, timeout=10, threshold=1000)
                self.assertIsNotNone(first, "nothing reached the speakers")
                end = first + monitor.RATE // 2
                harness.wait_for(lambda: monitor.samples() >= end, 5)
                heard = harness.pitch(monitor._window(first, end), monitor.RATE)
                break
            monitor.wait_silence(0.3)
        self.assertIsNotNone(heard, "no cell played the recording, or it was silent")
        self.assertAlmostEqual(heard, harness.TONE_HZ, delta=harness.TONE_HZ * 0.03)

        harness.click(*where.exit(harness.activity("PEEK-A-BOO")))
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")
        harness.click(*where.menu_exit())
        self.assertEqual(app.wait_exit(20), 0)
        with open(app.settings_path, "rb") as f:
            self.assertIn(WORD.encode(), f.read(), "the typed word was not kept")

    def test_the_sound_server_killed_during_a_take_then_back(self):
        app = self.open_editor()
        self.take_through_server_crash(app, EDITOR, harness.layout().peek_editor("cmdRecord"), "peek1.wav", pulse)
        harness.leave_editor_and_options(self, EDITOR)


if __name__ == "__main__":
    harness.main()
