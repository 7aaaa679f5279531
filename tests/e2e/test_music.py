"""A child at the Music keyboard: a real click on a key is heard at the sink,
every mouse button and both clicks of a double click play it, keys
pressed during a funny-voice note follow it in order, a song picture
plays its notes in order on the 300 ms song timer (a rest lasting two ticks), Stop
ends it, and the exit button brings the menu back."""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MUSIC = 9
TITLE = "Plinkett - Music"
NOTE = re.compile(r"(?:plinkett\.sound: )?play key(\d\d)\.wav (wait|nowait)$")


def open_music(test, monitor=None):
    app = test.plinkett()
    where = harness.layout()
    if monitor:
        monitor.wait_silence(0.3, timeout=20)  # the opening sound is over
    harness.click(*where.menu_button(MUSIC))
    test.assertTrue(harness.wait_window(TITLE, 20), "Music did not appear")
    test.assertFalse(harness.find_windows(harness.MENU_TITLE), "the menu stayed up under Music")
    time.sleep(0.3)
    return app, where


def notes(app, start=0):
    """(time, file number) of every note played since stderr line `start`."""
    with app._cv:
        lines = list(app.err[start:])
    return [(t, int(m.group(1))) for t, m in ((t, NOTE.search(l)) for t, l in lines) if m]


class Music(harness.TestCase):
    def test_a_key_is_heard_with_every_button_and_twice_for_a_double_click(self):
        monitor = self.monitor()
        app, where = open_music(self, monitor)

        start = len(app.lines("err"))
        pressed = harness.now()
        harness.click(*where.music_key(4))
        self.assertTrue(app.wait_sound(r"play key04\.wav nowait", timeout=10), app.sounds())
        self.assertIsNotNone(monitor.first_sound(after=pressed, timeout=5), "nothing reached the sink's monitor")

        harness.click(*where.music_key(12), button=3)
        harness.click(*where.music_key(0), button=2)
        harness.click(*where.music_key(9), repeat=2)
        self.assertTrue(harness.wait_for(lambda: len(notes(app, start)) >= 5, 10),
                        "not every press played: %s" % notes(app, start))
        time.sleep(0.5)
        self.assertEqual([n for _, n in notes(app, start)], [4, 12, 0, 9, 9])

        # The funny voice plays each note to its end; keys pressed meanwhile
        # follow in order.
        harness.click(*where.music_instrument(2))
        start = len(app.lines("err"))
        for n in (0, 11, 2, 3):
            harness.click(*where.music_key(n))
        self.assertTrue(harness.wait_for(lambda: len(notes(app, start)) >= 4, 20), notes(app, start))
        time.sleep(0.5)
        self.assertEqual([n for _, n in notes(app, start)], [34, 45, 36, 37])
        self.assertTrue(all(l.endswith(" wait") for l in app.sounds()[-4:]), app.sounds()[-4:])

    def test_a_song_plays_its_notes_in_order_on_the_song_timer(self):
        app, where = open_music(self)
        start = len(app.lines("err"))
        harness.click(*where.music_song(2))  # "001032P001043P007P5321PEE5343", on the piano
        want = [0, 0, 1, 0, 3, 2, None, 0, 0, 1, 0, 4, 3]
        played = harness.wait_for(lambda: len(notes(app, start)) >= 12 and notes(app, start), 15)
        self.assertTrue(played, "the song did not play: %s" % app.sounds())
        harness.click(*where.music_play())  # Stop shares Play's place
        time.sleep(1.0)
        got = notes(app, start)
        # Stopped after about a dozen notes: nothing comes afterwards.
        self.assertLess(len(got), 16, "the song went on after Stop")
        self.assertEqual([n for _, n in got], [n for n in want if n is not None][:len(got)])
        gaps = [b[0] - a[0] for a, b in zip(got, got[1:])]
        for i, gap in enumerate(gaps[:10]):
            expected = 0.9 if i == 5 else 0.3  # the sixth note's tick, then the rest's two
            self.assertAlmostEqual(gap, expected, delta=0.08, msg="gap %d: %s" % (i, ["%.3f" % g for g in gaps]))

        harness.click(*where.music_exit())
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")
        self.assertTrue(harness.wait_window_gone(TITLE, 10), "Music stayed on the screen")
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
