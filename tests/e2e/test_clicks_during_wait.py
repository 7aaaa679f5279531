"""Clicks made while the program waits (for a pause, or for a sound to end)
are neither lost nor handled early: they are handled afterwards, in order.
Only real window-system input shows this; simulated input in window tests
bypasses the hold."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# The probe's buttons are 100 x 100 pixels in a row from the screen's corner.
BUTTONS = {"A": 0, "S": 1, "B": 2, "C": 3}


def press(name):
    harness.click(100 * BUTTONS[name] + 50, 50)


class ClicksDuringWait(harness.TestCase):
    def test_clicks_during_a_wait_are_handled_afterwards_in_order(self):
        probe = self.program([os.path.join(harness.BUILD_DIR, "tests", "waitprobe")], "Plinkett wait probe")
        for blocker, what in (("A", "a 1.5 s wait"), ("S", "a 1.5 s sound played with waiting")):
            with self.subTest(what):
                start = len(probe.lines())
                press(blocker)
                self.assertTrue(probe.wait_line("^%s begin$" % blocker, start=start, timeout=10))
                press("B")
                press("C")
                self.assertNotIn("%s end" % blocker, probe.lines()[start:],
                                 "the wait was over before the clicks were made")
                self.assertTrue(probe.wait_line("^C$", start=start, timeout=15), probe.lines()[start:])
                self.assertEqual(probe.lines()[start:], ["%s begin" % blocker, "%s end" % blocker, "B", "C"])


if __name__ == "__main__":
    harness.main()
