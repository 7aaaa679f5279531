"""The sound server dying while a child's letters are queued: in Letters, ten
letter keys are typed at once and the server is killed during the third
answer. Every answer still comes in the order typed, each still takes its
sounds' length (the child's rhythm stays), the program keeps running, and
once the server is back the letters are heard again.

The server keeping its sink suspended (another program holds the device): a
click on the board of Numbers and Exit at once bring the menu back, and the
next activity clicked on the menu opens, with no sound ever heard."""

import os
import signal
import subprocess
import sys
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LETTERS, NUMBERS, COLORS = 1, 2, 3
TITLE = "Plinkett - Letters"
KEYS = "abcdefghij"
SERVERS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "servers.sh")


def pulse(step):
    """Runs start_pulse or "stop_pulse crash" from the test servers' script."""
    subprocess.run(["bash", "-c", '. "$0" && ' + step, SERVERS], check=True, timeout=30,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def seconds(name):
    """The length of a shipped wave file, its name in any case."""
    shipped = os.path.join(harness.BUILD_DIR, "run")
    path = next(os.path.join(shipped, f) for f in os.listdir(shipped) if f.lower() == name.lower())
    with wave.open(path, "rb") as w:
        return w.getnframes() / w.getframerate()


def type_keys(keys):
    subprocess.run(["xdotool", "type", "--delay", "30", keys], check=True, timeout=20)


class SoundServerRestart(harness.TestCase):
    def tearDown(self):
        # Whatever happened, the next test finds a sound server.
        if subprocess.run(["pactl", "info"], capture_output=True, timeout=10).returncode != 0:
            pulse("start_pulse")
        super().tearDown()

    def plays_since(self, app, start):
        """(time, name) of every play logged from the `start`-th stderr line on."""
        out = []
        for t, line in app.err[start:]:
            m = harness.SOUND_LINE.search(line)
            if m and m.group(1).startswith("play "):
                out.append((t, m.group(1).split()[1]))
        return out

    def test_killed_during_queued_letters_keeps_order_and_rhythm_then_sounds_again(self):
        app = self.plinkett()
        harness.click(*harness.layout().menu_button(LETTERS))
        self.assertTrue(harness.wait_window(TITLE, 20), "Letters did not appear")
        time.sleep(1.0)

        start = len(app.err)
        type_keys(KEYS)
        self.assertTrue(app.wait_sound(r"play C\.wav wait", timeout=30), app.sounds())
        pulse("stop_pulse crash")

        # Each answer is the letter, then its word (this run folder shows names).
        def all_answered():
            names = [n for _, n in self.plays_since(app, start)]
            return len(names) >= 2 * len(KEYS)
        self.assertTrue(harness.wait_for(all_answered, 90), [n for _, n in self.plays_since(app, start)])
        time.sleep(0.5)
        plays = self.plays_since(app, start)
        names = [n for _, n in plays]
        self.assertEqual(len(names), 2 * len(KEYS), names)
        self.assertEqual(names[0::2], [k.upper() + ".wav" for k in KEYS], "letters out of order: %s" % names)
        self.assertTrue(all(len(n) > len("X.wav") for n in names[1::2]), "a word missing: %s" % names)

        # Silent or not, an answer lasts its sounds plus the pauses (0.5 s and 1 s).
        for k in range(len(KEYS) - 1):
            letter, word = names[2 * k], names[2 * k + 1]
            want = seconds(letter) + seconds(word) + 1.5
            took = plays[2 * k + 2][0] - plays[2 * k][0]
            self.assertGreater(took, 0.9 * want, "answer %s %s took %.2f s of %.2f s" % (letter, word, took, want))
        self.assertTrue(app.running(), "the program ended without its sound server")

        # The server comes back: a letter is heard again. The program's sound
        # library looks for the server again every few seconds, so a letter
        # typed before it has does not sound; one of them within the next
        # seconds must.
        pulse("start_pulse")
        monitor = self.monitor()
        heard = None
        end = harness.now() + 30
        while heard is None and harness.now() < end:
            before = len(app.sounds())
            typed = harness.now()
            type_keys("k")
            self.assertTrue(app.wait_sound(r"play K\.wav wait", start=before, timeout=20))
            heard = monitor.first_sound(after=typed, timeout=4)
            app.wait_sound(r"play \w+\.wav wait", start=before + 1, timeout=20)
        self.assertIsNotNone(heard, "no sound after the server came back")
        self.assertTrue(app.running())
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(20), 0, "the program did not end cleanly")

    def test_sink_held_suspended_exit_during_the_answer_then_the_next_activity_opens(self):
        sink = os.environ.get("PLINKETT_TEST_SINK")
        if not sink:
            self.skipTest("needs the test servers' sink")
        app = self.plinkett()
        where = harness.layout()
        width, height = harness.screen_size()
        # Suspended once the opening sound has been heard: the stream was
        # playing, and the sounds after it are not.
        time.sleep(seconds("opening.wav") + 0.5)
        harness.click(*where.menu_button(NUMBERS))
        self.assertTrue(harness.wait_window("Plinkett - Numbers", 20), "Numbers did not appear")
        subprocess.run(["pactl", "suspend-sink", sink, "1"], check=True, timeout=10)
        self.addCleanup(subprocess.run, ["pactl", "suspend-sink", sink, "0"], timeout=10)
        time.sleep(1.0)
        start = len(app.sounds())
        exit_x, exit_y = where.exit(NUMBERS)
        harness.xdo("mousemove", width // 2, height // 3, "click", 1, "mousemove", exit_x, exit_y, "click", 1)
        self.assertTrue(app.wait_sound(r"play N\d+\.wav wait", start=start, timeout=10), app.sounds()[start:])
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 5), "Exit did not bring the menu back")
        time.sleep(0.5)
        harness.click(*where.menu_button(COLORS))
        self.assertTrue(harness.wait_window("Plinkett - Colors", 3), "the click on Colors was lost")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
