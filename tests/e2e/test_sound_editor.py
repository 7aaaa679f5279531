"""The adult's way to a new sound, clicked for real: the menu's "?" opens
Options, its Sound Editor button opens the editor, Record records two seconds
of a tone played into the test microphone, Stop ends it. The recording lands
in the user folder as a 22050 Hz 16-bit mono wave holding the tone, and
Letters, opened afterwards, plays it for the letter A. The editor's Exit is
its access key, Alt+X.

A take that comes to nothing keeps the old sound and tells the parent: a
double click on Record (its second click lands on Stop), a suspended
microphone (the window never waits for it) and the sound server killed
during the take; once the microphone or the server is back, the next take
records."""

import os
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_sound_server_restart import pulse  # noqa: E402

EDITOR = "Plinkett Sound Editor"
LETTERS = "Plinkett - Letters"


def suspend_microphone(on):
    subprocess.run(["pactl", "suspend-source", os.environ.get("PLINKETT_TEST_MIC", "plinkett_mic"), "1" if on else "0"],
                   capture_output=True, timeout=10)


class SoundEditor(harness.TestCase):
    def tearDown(self):
        # Whatever happened, the next test finds a sound server and a running microphone.
        if subprocess.run(["pactl", "info"], capture_output=True, timeout=10).returncode != 0:
            pulse("start_pulse")
        suspend_microphone(False)
        super().tearDown()

    def open_editor(self):
        """Starts the program and opens the editor through Options; returns
        the program and the centre of Record. The first
        entry, "Letter A", is selected on opening."""
        app = self.plinkett(settings=harness.settings_line(1, [0]),
                            extra_env={"XDG_DATA_HOME": os.path.join(self.root, "data")})
        harness.click(*harness.layout().menu_options())
        self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "the Options window did not open")
        self.assertFalse(harness.find_windows(harness.MENU_TITLE), "the menu stayed up under Options")
        harness.click(*harness.layout().options("cmdSound"))
        self.assertTrue(harness.wait_window(EDITOR, 10), "the sound editor did not open")
        time.sleep(0.3)
        return app, harness.layout().sound_editor("cmdRecord")

    def assert_old_sound_kept(self, app):
        self.assertIsNone(harness.find_file(app.user_dir, "A.wav"), "a take that came to nothing replaced A.wav")

    def test_record_a_tone_and_hear_it_in_letters(self):
        app, record = self.open_editor()
        monitor = self.record_tone(app, record, "A.wav")
        with wave.open(harness.find_file(app.user_dir, "A.wav"), "rb") as w:
            self.assertEqual((w.getframerate(), w.getsampwidth(), w.getnchannels()), (22050, 2, 1))

        # The adult's keyboard works in the dialogs: Alt+X is the editor's "E&xit".
        # Then Options' Exit button: the menu is back.
        harness.leave_editor_and_options(self, EDITOR)

        # Letters plays the new recording for the letter A.
        monitor.wait_silence(0.3)
        harness.click(*harness.layout().menu_button(1))
        self.assertTrue(harness.wait_window(LETTERS, 20), "Letters did not open")
        time.sleep(0.5)
        start = len(app.sounds())
        typed = harness.now()
        subprocess.run(["xdotool", "key", "a"], check=True, timeout=10)
        self.assertTrue(app.wait_sound(r"play A\.wav wait", start=start, timeout=10),
                        "typing a did not play A.wav: %s" % app.sounds()[start:])
        first = monitor.first_sound(after=typed, timeout=10, threshold=1000)
        self.assertIsNotNone(first, "nothing reached the speakers")
        end = first + monitor.RATE // 2
        harness.wait_for(lambda: monitor.samples() >= end, 5)
        heard = harness.pitch(monitor._window(first, end), monitor.RATE)
        self.assertIsNotNone(heard, "Letters played silence")
        self.assertAlmostEqual(heard, harness.TONE_HZ, delta=harness.TONE_HZ * 0.03)

    def test_a_double_click_on_record_keeps_the_old_sound(self):
        app, record = self.open_editor()
        start = len(app.err)
        harness.click(*record, repeat=2)
        self.take_ended(app, EDITOR, "nothing", start)
        self.assert_old_sound_kept(app)

    def test_a_suspended_microphone_is_no_microphone_within_seconds_and_the_next_take_records(self):
        app, record = self.open_editor()
        suspend_microphone(True)
        start = len(app.err)
        harness.click(*record)
        took = self.take_ended(app, EDITOR, "no microphone", start)
        self.assertLess(took, 4.0, "the take waited %.1f s for the microphone" % took)
        self.assert_old_sound_kept(app)
        suspend_microphone(False)
        self.record_tone(app, record, "A.wav")

    def test_the_sound_server_killed_during_a_take_then_back(self):
        app, record = self.open_editor()
        self.take_through_server_crash(app, EDITOR, record, "A.wav", pulse)


if __name__ == "__main__":
    harness.main()
