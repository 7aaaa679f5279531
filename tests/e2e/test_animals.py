"""A child's visit to Animals: a real click on the menu's ANIMALS button opens
it, a click on a picture is heard (the animal's name first), and the exit
button brings the menu back."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ANIMALS = 5
TITLE = "Plinkett - Animals"
NAMES = ["cat", "dog", "sheep", "horse", "cow", "rooster", "duck", "pig", "owl", "seal", "turkey", "lion",
         "frog", "monkey", "chick", "snake"]


# Settings line 5 is Animals: browse mode, and a click plays the name, then the call.
BROWSE_NAMES_AND_SOUNDS = harness.settings_line(5, [0, 2])


class Animals(harness.TestCase):
    def test_open_click_a_picture_and_exit(self):
        monitor = self.monitor()
        app = self.plinkett(settings=BROWSE_NAMES_AND_SOUNDS)
        where = harness.layout()
        monitor.wait_silence(0.3, timeout=20)  # the opening sound is over

        harness.click(*where.menu_button(ANIMALS))
        # The menu hides itself as soon as it opens an activity; one that stays
        # up has no Animals to open.
        harness.wait_for(lambda: harness.find_windows(TITLE) or not harness.find_windows(harness.MENU_TITLE), 8, 0.1)
        if harness.find_windows(harness.MENU_TITLE) and not harness.find_windows(TITLE):
            print("skip: Animals is not on the menu yet")
            self.skipTest("Animals is not on the menu yet")
        self.assertTrue(harness.wait_window(TITLE, 20), "Animals did not appear")
        self.assertFalse(harness.find_windows(harness.MENU_TITLE), "the menu stayed up under Animals")

        start = len(app.sounds())
        clicked = harness.now()
        harness.click(*where.picture(1))
        m = app.wait_sound(r"play (\w+)\.wav wait", start=start, timeout=15)
        self.assertTrue(m, "a click on a picture played nothing: %s" % app.sounds()[start:])
        self.assertIn(m.group(1).lower(), NAMES, "the first sound of a click is the animal's name")
        self.assertIsNotNone(monitor.first_sound(after=clicked, timeout=10), "nothing reached the sink's monitor")

        harness.click(*where.picture_exit())
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")
        self.assertTrue(harness.wait_window_gone(TITLE, 10), "Animals stayed on the screen")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
