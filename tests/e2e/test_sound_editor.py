"""The adult's way to a new sound, clicked for real: the menu's "?" opens
Options, its Sound Editor button opens the editor, Record records two seconds
of a tone played into the test microphone, Stop ends it. The recording lands
in the user folder as a 22050 Hz 16-bit mono wave holding the tone, and
Letters, opened afterwards, plays it for the letter A. The editor's Exit is
its access key, Alt+X."""

import array
import os
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

EDITOR = "Plinkett Sound Editor"
LETTERS = "Plinkett - Letters"


def find_file(folder, name):
    if not os.path.isdir(folder):
        return None
    for f in os.listdir(folder):
        if f.lower() == name.lower():
            return os.path.join(folder, f)
    return None


class SoundEditor(harness.TestCase):
    def test_record_a_tone_and_hear_it_in_letters(self):
        data_home = os.path.join(self.root, "data")
        app = self.plinkett(settings=harness.settings_line(1, [0]), extra_env={"XDG_DATA_HOME": data_home})
        started = time.time()
        where = harness.layout()

        harness.click(*where.menu_options())
        self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "the Options window did not open")
        self.assertFalse(harness.find_windows(harness.MENU_TITLE), "the menu stayed up under Options")
        options = harness.dialog_origin(9465, 6660)
        # Frame1 (360, 3240) holds the Sound Editor button at (1200, 240).
        harness.click(*harness.dialog_point(options, 360 + 1200, 3240 + 240, 855, 615))
        self.assertTrue(harness.wait_window(EDITOR, 10), "the sound editor did not open")
        time.sleep(0.3)

        # The first entry, "Letter A", is selected on opening.
        editor = harness.dialog_origin(6690, 3510)
        record = harness.dialog_point(editor, 6000, 1080, 600, 600)
        monitor = self.record_tone(app, record, "A.wav")

        # The recording, in the user folder (the run folder until it has one of its own).
        candidates = [os.path.join(data_home, "plinkett"), app.user_dir]
        path = next((p for p in (find_file(f, "A.wav") for f in candidates)
                     if p and os.path.getmtime(p) >= started), None)
        self.assertIsNotNone(path, "no new A.wav in %s" % candidates)
        with wave.open(path, "rb") as w:
            self.assertEqual((w.getframerate(), w.getsampwidth(), w.getnchannels()), (22050, 2, 1))
            frames = w.readframes(w.getnframes())
            seconds = w.getnframes() / w.getframerate()
        self.assertTrue(0.5 <= seconds <= 5.1, "a two-second take lasts %.2f s" % seconds)
        recorded = array.array("h")
        recorded.frombytes(frames)
        if sys.byteorder != "little":
            recorded.byteswap()
        f = harness.pitch(recorded, 22050)
        self.assertIsNotNone(f, "the recording is silent")
        self.assertAlmostEqual(f, harness.TONE_HZ, delta=harness.TONE_HZ * 0.03)

        # The adult's keyboard works in the dialogs: Alt+X is the editor's "E&xit".
        # Then Options' Exit button: the menu is back.
        harness.leave_editor_and_options(self, EDITOR, options)

        # Letters plays the new recording for the letter A.
        monitor.wait_silence(0.3)
        harness.click(*where.menu_button(1))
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


if __name__ == "__main__":
    harness.main()
