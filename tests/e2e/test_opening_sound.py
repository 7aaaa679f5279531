"""The program greets the child: started in a fresh run folder it plays its
opening sound, and the sound really comes out of the speakers."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class OpeningSound(harness.TestCase):
    def test_opening_sound_reaches_the_speakers(self):
        self.assertTrue(os.path.exists(os.path.join(harness.BUILD_DIR, "run", "opening.wav")),
                        "the run folder has no opening.wav")
        monitor = self.monitor()
        started = harness.now()
        app = self.plinkett()
        self.assertTrue(app.wait_sound(r"play opening\.wav nowait", timeout=15),
                        "no opening sound in the log: %s" % app.sounds())
        self.assertEqual(app.sounds()[0], "play opening.wav nowait", "the opening sound is the first one")
        self.assertIsNotNone(monitor.first_sound(after=started, timeout=10),
                             "nothing reached the sink's monitor")


if __name__ == "__main__":
    harness.main()
