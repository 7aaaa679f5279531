"""The display going away under the program (the X server ends, and the
desktop session with it): the settings are saved and the program ends with
exit code 0, not a crash. The program runs on an X server of its own, so the
shared test screen stays."""

import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LONG_AGO = 946684800  # 2000-01-01: any save is newer


def private_xvfb():
    """An X server of its own on a display it picks itself (free at that
    moment, whatever else starts beside it); returns it and its display."""
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(w,))
    os.close(w)
    with os.fdopen(r) as f:
        number = f.readline().strip()  # written once it takes connections
    return xvfb, ":" + number


class DisplayLost(harness.TestCase):
    def test_x_server_gone_saves_and_ends_cleanly(self):
        xvfb, display = private_xvfb()
        saved = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = display
        try:
            ok = harness.wait_for(lambda: subprocess.run(["xdpyinfo"], capture_output=True).returncode == 0, 10)
            self.assertTrue(ok, "no private X server")
            app = self.plinkett(settings=lambda lines: lines)  # a settings file to see replaced
            os.utime(app.settings_path, (LONG_AGO, LONG_AGO))
            # A sound is playing when the display goes.
            harness.click(*harness.layout().menu_button(1))
            time.sleep(0.3)
            xvfb.kill()
            xvfb.wait(10)
            rc = app.wait_exit(20)
            self.assertEqual(rc, 0, "the program did not end cleanly:\n" + "\n".join(app.lines("err")[-20:]))
            self.assertGreater(os.path.getmtime(app.settings_path), LONG_AGO, "the settings were not saved")
            with open(app.settings_path, "rb") as f:
                self.assertEqual(f.read().count(b"\r\n"), 17)
        finally:
            if xvfb.poll() is None:
                xvfb.send_signal(signal.SIGTERM)
                xvfb.wait(10)
            os.environ["DISPLAY"] = saved or ""


if __name__ == "__main__":
    harness.main()
