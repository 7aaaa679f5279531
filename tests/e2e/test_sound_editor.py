"""The adult's way to a new sound, clicked for real: the menu's "?" opens
Options, its Sound Editor button opens the editor, Record records two seconds
of a tone played into the test microphone, Stop ends it. The recording lands
in the user folder as a 22050 Hz 16-bit mono wave holding the tone, and
Letters, opened afterwards, plays it for the letter A. The editor's Exit is
its access key, Alt+X."""

import array
import math
import os
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

OPTIONS = "Plinkett - Options"
EDITOR = "Plinkett Sound Editor"
LETTERS = "Plinkett - Letters"
TONE_HZ = 880.0


def dialog_origin(width, height):
    """Screen pixel of a dialog's top left: centred at its design size (twips)."""
    w, h = harness.screen_size()
    tpp = harness.TWIPS_PER_PIXEL
    return (harness.whole(harness.whole(0.5 * (w * tpp - width)) / tpp),
            harness.whole(harness.whole(0.5 * (h * tpp - height)) / tpp))


def at(origin, left, top, width, height):
    """Pixel centre of a control given in twips inside a dialog."""
    tpp = harness.TWIPS_PER_PIXEL
    return int(origin[0] + (left + width / 2) / tpp), int(origin[1] + (top + height / 2) / tpp)


def tone_player(seconds):
    """Plays a sine into the test sink (its monitor is the test microphone)."""
    rate = 48000
    samples = array.array("h", (int(12000 * math.sin(2 * math.pi * TONE_HZ * i / rate))
                                for i in range(int(seconds * rate))))
    if sys.byteorder != "little":
        samples.byteswap()
    p = subprocess.Popen(["pacat", "--raw", "--format=s16le", "--rate=%d" % rate, "--channels=1",
                          "--latency-msec=50", "--device=" + os.environ.get("PLINKETT_TEST_SINK", "plinkett_sink")],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    p.stdin.write(samples.tobytes())
    p.stdin.close()
    return p


def pitch(samples, rate, threshold=1000):
    """Frequency of the loud part of `samples` from its rising zero crossings;
    None when too little of it is loud."""
    loud = [i for i, v in enumerate(samples) if abs(v) > threshold]
    if len(loud) < rate // 10:
        return None
    part = samples[loud[0]:loud[-1]]
    rising = sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)
    return rising * rate / len(part)


def find_file(folder, name):
    if not os.path.isdir(folder):
        return None
    for f in os.listdir(folder):
        if f.lower() == name.lower():
            return os.path.join(folder, f)
    return None


def leave_editor_and_options(test, editor, options):
    """Closes the editor titled `editor` by its access key Alt+X (the adult's
    keyboard works in the dialogs), then Options by its Exit button at
    `options` (the dialog's origin); the menu is back."""
    window = harness.find_windows(editor)[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10)
    subprocess.run(["xdotool", "key", "alt+x"], check=True, timeout=10)
    test.assertTrue(harness.wait_window_gone(editor, 10), "Alt+X did not close the editor")
    harness.click(*at(options, 1560, 4320, 1095, 495))
    test.assertTrue(harness.wait_window(harness.MENU_TITLE, 10), "the menu did not come back")


def letters_browse(lines):
    fields = lines[0].split(",")
    fields[0] = "0"
    lines[0] = ",".join(fields)
    return lines


class SoundEditor(harness.TestCase):
    def test_record_a_tone_and_hear_it_in_letters(self):
        data_home = os.path.join(self.root, "data")
        app = self.plinkett(settings=letters_browse, extra_env={"XDG_DATA_HOME": data_home})
        started = time.time()
        where = harness.layout()

        # The "?" button at the foot of the menu's title strip.
        harness.click(*where.centre(1.5 * where.U, 22 * where.V, 3 * where.U, 2.5 * where.V))
        self.assertTrue(harness.wait_window(OPTIONS, 10), "the Options window did not open")
        self.assertFalse(harness.find_windows(harness.MENU_TITLE), "the menu stayed up under Options")
        options = dialog_origin(9465, 6660)
        # Frame1 (360, 3240) holds the Sound Editor button at (1200, 240).
        harness.click(*at(options, 360 + 1200, 3240 + 240, 855, 615))
        self.assertTrue(harness.wait_window(EDITOR, 10), "the sound editor did not open")
        time.sleep(0.3)

        # The first entry, "Letter A", is selected on opening.
        editor = dialog_origin(6690, 3510)
        record = at(editor, 6000, 1080, 600, 600)
        tone = tone_player(4.0)
        time.sleep(0.5)
        harness.click(*record)
        time.sleep(2.0)
        start = len(app.sounds())
        # Stop lies where Record was: a click where the pointer already is.
        subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
        played = app.wait_sound(r"play (A\.wav) wait", start=start, timeout=10)
        tone.wait(10)
        self.assertTrue(played, "Stop did not play the new recording back: %s" % app.sounds()[start:])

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
        f = pitch(recorded, 22050)
        self.assertIsNotNone(f, "the recording is silent")
        self.assertAlmostEqual(f, TONE_HZ, delta=TONE_HZ * 0.03)

        # The adult's keyboard works in the dialogs: Alt+X is the editor's "E&xit".
        # Then Options' Exit button: the menu is back.
        leave_editor_and_options(self, EDITOR, options)

        # Letters plays the new recording for the letter A.
        monitor = self.monitor()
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
        heard = pitch(monitor._window(first, end), monitor.RATE)
        self.assertIsNotNone(heard, "Letters played silence")
        self.assertAlmostEqual(heard, TONE_HZ, delta=TONE_HZ * 0.03)


if __name__ == "__main__":
    harness.main()
