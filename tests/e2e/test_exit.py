"""Ending the program: the menu's Exit button, clicked for real, and a
termination signal both save the settings (17 lines, each ended by CR LF) and
end the program with exit code 0, also when the run folder had no settings
file."""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LONG_AGO = 946684800  # 2000-01-01: any save is newer


def press_exit(app):
    harness.click(*harness.layout().menu_exit())


def terminate(app):
    app.signal(signal.SIGTERM)


class Exit(harness.TestCase):
    def test_exit_saves_the_settings_and_ends(self):
        cases = [
            ("Exit button, settings file present", lambda lines: lines, press_exit),
            ("Exit button, no settings file", "remove", press_exit),
            ("SIGTERM, no settings file", "remove", terminate),
        ]
        for name, settings, end in cases:
            with self.subTest(name):
                app = self.plinkett(settings=settings)
                if os.path.exists(app.settings_path):
                    os.utime(app.settings_path, (LONG_AGO, LONG_AGO))
                end(app)
                self.assertEqual(app.wait_exit(20), 0, "the program did not end with exit code 0")
                self.assertTrue(os.path.exists(app.settings_path), "no settings file written")
                self.assertGreater(os.path.getmtime(app.settings_path), LONG_AGO, "the settings were not saved")
                with open(app.settings_path, "rb") as f:
                    data = f.read()
                self.assertTrue(data.endswith(b"\r\n"), data[-40:])
                lines = data.split(b"\r\n")[:-1]
                self.assertEqual(len(lines), 17, data)
                self.assertEqual(data.count(b"\n"), 17, "a line not ended by CR LF")
                self.assertTrue(all(lines), "an empty line: %r" % data)


if __name__ == "__main__":
    harness.main()
