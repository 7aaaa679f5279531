"""The test base: a temporary folder per test, the programs and monitors it
starts ended afterwards, the steps several tests share, and a failure's
screen and output kept."""

import array
import itertools
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import wave

from . import common
from .common import MENU_TITLE, find_file, now, wait_for
from .layouts import layout
from .processes import Plinkett, Process
from .sound import TONE_HZ, Monitor, loud_seconds, pitch, tone_player
from .xscreen import click, find_windows, screenshot, wait_window, wait_window_gone, xdo


def leave_editor_and_options(test, editor, options=None):
    """Closes the editor titled `editor` by its access key Alt+X (the adult's
    keyboard works in the dialogs), then Options by its Exit button
    (`options`: where the dialog's top left is, when not where the program
    centred it); the menu is back."""
    window = find_windows(editor)[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10)
    xdo("key", "alt+x")
    test.assertTrue(wait_window_gone(editor, 10), "Alt+X did not close the editor")
    click(*layout().options("cmdExit", origin=options))
    test.assertTrue(wait_window(MENU_TITLE, 10), "the menu did not come back")


class TestCase(unittest.TestCase):
    """Gives each test a temporary folder, starts programs and the monitor on
    request, and ends them all afterwards (killing what does not end)."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="plinkett-e2e-")
        self._procs = []
        self._monitors = []

    def tearDown(self):
        for p in reversed(self._procs):
            p.stop()
        for m in self._monitors:
            m.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def plinkett(self, settings="keep", extra_env=None, wait=True, program=None, preexec_fn=None):
        """Starts the program (BUILD_DIR/plinkett unless `program` names
        another copy) with a fresh user folder; with `wait`, returns once its
        menu is on the screen."""
        p = Plinkett(os.path.join(self.root, "p%d" % len(self._procs)), settings, extra_env, program, preexec_fn)
        self._procs.append(p)
        if wait:
            self.assertTrue(wait_window(MENU_TITLE, 30), "the menu did not appear")
            time.sleep(0.5)  # let the first paint and the opening steps finish
        return p

    def program(self, argv, title=None):
        """Starts a helper program; with a title, returns once its window is on the screen."""
        p = Process(argv)
        self._procs.append(p)
        if title:
            self.assertTrue(wait_window(title, 30), "%s did not appear" % title)
            time.sleep(0.3)
        return p

    def window_manager(self):
        """Starts openbox for this test only (it ends with the test) and
        returns once it manages windows. Openbox names itself on the screen
        before it takes windows over: one mapped in between was seen to stay
        unmapped for good. So a probe window is mapped, and mapped anew each
        second until one is on the screen, before the test's own windows."""
        wm = self.program(["openbox", "--sm-disable"])
        deadline = time.monotonic() + 20
        for n in itertools.count():
            title = "window manager probe %d" % n
            probe = Process(["xmessage", "-title", title, "-geometry", "+0+0", "probe"])
            managed = wait_window(title, 1)
            probe.stop()
            wait_window_gone(title, 5)
            if managed:
                return wm
            self.assertLess(time.monotonic(), deadline, "openbox never took a window")

    def monitor(self):
        m = Monitor()
        self._monitors.append(m)
        return m

    def record_tone(self, app, record, wave_name, seconds=2.0):
        """Records `seconds` of the test tone through an editor: a click on
        its Record button at `record`, then on Stop, which lies where Record
        was; the tone plays through the whole take. Asserts the take is played
        back as `wave_name`, and that the file in the user folder holds the
        tone for the take's length (not a fragment of it). Returns the monitor
        of the speakers."""
        # The microphone hears everything played: the menu's greeting must be
        # over before the tone is recorded, or the take holds both.
        monitor = self.monitor()
        self.assertTrue(monitor.wait_silence(0.3), "the speakers never fell silent")
        tone = tone_player(seconds + 4.0)
        time.sleep(0.5)
        started = time.time()
        # Not harness.click: after an earlier take the pointer may already be
        # there, and a move that moves nothing never ends with --sync.
        xdo("mousemove", int(record[0]), int(record[1]))
        time.sleep(0.05)
        xdo("click", 1)
        time.sleep(seconds)
        start = len(app.sounds())
        subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
        played = app.wait_sound(r"play (%s) wait" % re.escape(wave_name), start=start, timeout=10)
        tone.terminate()
        tone.wait(10)
        self.assertTrue(played, "Stop did not play the new recording back: %s" % app.sounds()[start:])

        path = find_file(app.user_dir, wave_name)
        self.assertTrue(path and os.path.getmtime(path) >= started, "no new %s in %s" % (wave_name, app.user_dir))
        with wave.open(path, "rb") as w:
            rate, width, frames = w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes())
        self.assertEqual(width, 2, "not a 16-bit recording")
        recorded = array.array("h")
        recorded.frombytes(frames)
        if sys.byteorder != "little":
            recorded.byteswap()
        length = len(recorded) / rate
        self.assertTrue(seconds - 0.5 <= length <= seconds + 0.5, "a %.1f s take lasts %.2f s" % (seconds, length))
        heard = loud_seconds(recorded, rate)
        self.assertGreater(heard, 0.8 * seconds, "only %.2f s of the %.2f s take holds the tone" % (heard, length))
        f = pitch(recorded, rate)
        self.assertIsNotNone(f, "the recording is silent")
        self.assertAlmostEqual(f, TONE_HZ, delta=TONE_HZ * 0.03)
        return monitor

    def take_through_server_crash(self, app, title, record, wave_name, servers):
        """Kills the sound server during a take in the editor titled `title`
        (Record at `record`) and brings it back; `servers(step)` runs a step
        of the test servers' script. The take ends by itself as "Nothing was
        recorded.", leaves no `wave_name` behind, the program goes on, and
        once it has found the server again the next take records."""
        start = len(app.err)
        click(*record)
        time.sleep(1.0)
        servers("stop_pulse crash")
        self.take_ended(app, title, "nothing", start)
        self.assertTrue(app.running(), "the program ended with the sound server")
        self.assertIsNone(find_file(app.user_dir, wave_name), "a broken take left a recording")

        start = len(app.err)
        servers("start_pulse")
        self.assertTrue(app.wait_line(r"stream opened\s*$", stream="err", start=start, timeout=30),
                        "the program did not find the sound server again")
        self.record_tone(app, record, wave_name)

    def take_ended(self, app, title, outcome, start=0, timeout=10):
        """Waits for a take to end as `outcome` ("nothing", "no microphone"...,
        as the sound log says) from the `start`-th line of the program's
        output on, and for the message box over the editor titled `title`,
        and closes the box. Returns the seconds until the take ended."""
        asked = now()
        ended = app.wait_line(r"take %s$" % re.escape(outcome), stream="err", start=start, timeout=timeout)
        self.assertTrue(ended, "the take did not end as %r: %s" % (outcome, app.lines("err")[start:][-8:]))
        # The box has the editor's title: it is the smaller of the two windows.
        both = wait_for(lambda: len(find_windows(title)) >= 2 and find_windows(title), timeout, 0.1)
        self.assertTrue(both, "no message about the take")

        def area(window):
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                                 text=True, timeout=10).stdout
            g = dict(l.split("=", 1) for l in out.split())
            return int(g["WIDTH"]) * int(g["HEIGHT"])

        xdo("windowfocus", "--sync", min(both, key=area))
        xdo("key", "Return")
        self.assertTrue(wait_for(lambda: len(find_windows(title)) == 1, 10, 0.1), "the message stayed")
        return ended[1] - asked

    def failure_record(self, name):
        """Keeps the screen and every program's output for a failed test."""
        folder = os.path.join(common.BUILD_DIR, "e2e-failures")
        os.makedirs(folder, exist_ok=True)
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        name = name.replace("__main__.", script + ".")
        base = os.path.join(folder, re.sub(r"[^A-Za-z0-9_.-]+", "_", name).strip("_"))
        screenshot(base + ".png")
        with open(base + ".log", "w") as f:
            f.write("\n\n".join(p.transcript() for p in self._procs))
        return base


class _RecordingResult(unittest.TextTestResult):
    # Python reports a failure as it happens, before tearDown: the screen still
    # shows what went wrong.
    def _record(self, test, name):
        if isinstance(test, TestCase):
            try:
                base = test.failure_record(name)
                self.stream.writeln("\n(screen and output kept as %s.png / .log)" % base)
            except Exception as e:  # keeping the record must not hide the failure
                self.stream.writeln("\n(could not keep the screen: %s)" % e)

    def addFailure(self, test, err):
        self._record(test, test.id())
        super().addFailure(test, err)

    def addError(self, test, err):
        self._record(test, test.id())
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._record(test, subtest.id())
        super().addSubTest(test, subtest, err)


def setup(argv):
    """Reads BUILD_DIR from the command line; exits quietly (a skip) without the servers."""
    if len(argv) < 2:
        sys.exit("usage: %s BUILD_DIR" % argv[0])
    common.BUILD_DIR = os.path.abspath(argv[1])
    missing = [v for v in ("DISPLAY", "PULSE_SERVER") if not os.environ.get(v)]
    if missing:
        print("skip: %s not set; scripts/test.sh starts the display and sound servers" % ", ".join(missing))
        sys.exit(0)


def main():
    setup(sys.argv)
    # Records of an earlier run of this file would tell of failures that are gone.
    folder = os.path.join(common.BUILD_DIR, "e2e-failures")
    script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    if os.path.isdir(folder):
        for f in os.listdir(folder):
            if f.startswith(script + "."):
                os.remove(os.path.join(folder, f))
    runner = unittest.TextTestRunner(verbosity=2, resultclass=_RecordingResult)
    unittest.main(argv=sys.argv[:1], testRunner=runner)
