"""The family's files in an odd folder: a user folder that takes no new files,
a settings file that is a link to somewhere else, temporary files a killed
save left behind, Doodle's two files when the second cannot be written, a
failed save when the desktop ends the program, and a sound far longer than
any the program plays."""

import ctypes
import math
import os
import resource
import signal
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import test_doodle  # noqa: E402

MESSAGE_TITLE = "Plinkett"
DOODLE = 8
CAP_DAC_OVERRIDE = 1
PR_CAPBSET_DROP = 24


def without_root_override():
    """preexec_fn: the program runs as root still, but without the power to
    write into a folder whose mode forbids it (as any user's program)."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 and os.geteuid() == 0:
        raise OSError(ctypes.get_errno(), "cannot drop CAP_DAC_OVERRIDE")


def full_disk():
    """preexec_fn: no file may grow past 64 bytes, as on a full disk."""
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (64, resource.RLIM_INFINITY))


def tone_wave(path, seconds, rate=8000):
    """An audible 8-bit mono wave file of `seconds`."""
    n = int(seconds * rate)
    data = bytes(128 + int(60 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(n))
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + n) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8))
        f.write(b"data" + struct.pack("<I", n) + data)


def sparse_wave(path, seconds, rate=8000):
    """A wave file that declares (and, sparsely, has) `seconds` of samples."""
    n = int(seconds * rate)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + n) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8))
        f.write(b"data" + struct.pack("<I", n))
        f.truncate(44 + n)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def keep_settings(lines):
    return lines


class FamilyFiles(harness.TestCase):
    def exit_menu(self, app):
        harness.click(*harness.layout().menu_exit())

    def test_a_folder_that_takes_no_new_files_keeps_the_old_ones_and_the_parent_is_told(self):
        outside = os.path.join(self.root, "outside.ini")
        cases = [("the settings file itself", False), ("a link to a file elsewhere", True)]
        for name, linked in cases:
            with self.subTest(name):
                app = self.plinkett(settings=keep_settings, preexec_fn=without_root_override)
                if linked:
                    os.rename(app.settings_path, outside)
                    os.symlink(outside, app.settings_path)
                old = read(app.settings_path)
                os.chmod(app.user_dir, 0o555)
                try:
                    self.exit_menu(app)
                    box = harness.wait_window(MESSAGE_TITLE, 15)
                    self.assertTrue(box, "the failed save was not told")
                    harness.press_key_in(box[0], "Return")
                    self.assertEqual(app.wait_exit(20), 0)
                finally:
                    os.chmod(app.user_dir, 0o755)
                self.assertEqual(read(app.settings_path), old, "the old settings were not kept whole")
                self.assertEqual(os.path.islink(app.settings_path), linked)
                self.assertEqual(os.listdir(app.user_dir), [harness.SETTINGS_FILE])

    def test_a_linked_settings_file_is_replaced_and_the_file_it_named_stays(self):
        outside = os.path.join(self.root, "outside.ini")
        app = self.plinkett(settings=keep_settings)
        os.rename(app.settings_path, outside)
        os.symlink(outside, app.settings_path)
        old = read(outside)
        self.exit_menu(app)
        self.assertEqual(app.wait_exit(20), 0)
        self.assertEqual(read(outside), old, "the save wrote through the link")
        self.assertFalse(os.path.islink(app.settings_path))
        self.assertTrue(read(app.settings_path).endswith(b"\r\n"))

    def test_temporary_files_a_killed_save_left_are_removed_at_start(self):
        cache_home = os.path.join(self.root, "cache")
        cache = os.path.join(cache_home, "plinkett")
        data_home = os.path.join(self.root, "data")
        user = os.path.join(data_home, "plinkett")
        os.makedirs(cache)
        os.makedirs(user)
        ours = [os.path.join(user, ".doodle.bmp.q1W2e3"), os.path.join(user, ".plinkett4.ini.AbCdEf"),
                os.path.join(cache, ".menu.art.z9Y8x7")]
        theirs = [os.path.join(user, ".notes.backup"), os.path.join(user, "A.wav.q1W2e3")]
        for p in ours + theirs:
            with open(p, "wb") as f:
                f.write(b"x" * 100)
        self.plinkett(extra_env={"XDG_CACHE_HOME": cache_home, "XDG_DATA_HOME": data_home})
        for p in ours:
            self.assertFalse(os.path.exists(p), "%s is still there" % p)
        for p in theirs:
            self.assertTrue(os.path.exists(p), "%s was removed" % p)

    def test_doodle_keeps_its_old_pair_when_the_second_file_cannot_be_written(self):
        app = self.plinkett()
        where = harness.layout()
        harness.click(*where.menu_button(DOODLE))
        self.assertTrue(harness.wait_window(test_doodle.TITLE, 20), "Doodle did not appear")
        time.sleep(0.5)
        test_doodle.click(*where.doodle_back_swatch(7))
        time.sleep(0.3)
        test_doodle.click(*where.doodle_button("save"))
        self.assertTrue(harness.wait_for(lambda: os.path.exists(os.path.join(app.user_dir, "doodle.ini")), 10))
        bmp, ini = os.path.join(app.user_dir, "doodle.bmp"), os.path.join(app.user_dir, "doodle.ini")
        old = read(bmp)
        # The back colour file's name is taken by a folder: it cannot be replaced.
        os.remove(ini)
        os.makedirs(ini)
        # A stroke across the board: the new picture differs from the old.
        left, top, bw, bh = where.doodle_board()
        harness.xdo("mousemove", "--sync", left + bw // 4, top + bh // 2)
        harness.xdo("mousedown", 1)
        for k in range(1, 21):
            harness.xdo("mousemove", left + bw // 4 + k * bw // 40, top + bh // 2)
        harness.xdo("mouseup", 1)
        time.sleep(0.3)
        test_doodle.click(*where.doodle_button("save"))
        self.assertTrue(test_doodle.answer("Error Saving Doodle"), "the failed save was not told")
        self.assertTrue(read(bmp) == old, "the picture was replaced without its back colour")
        self.assertEqual(sorted(os.listdir(app.user_dir)), ["doodle.bmp", "doodle.ini"])

    def test_ended_by_the_desktop_a_failed_save_is_logged_and_the_program_ends(self):
        for sig in (signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(sig).name):
                app = self.plinkett(settings=keep_settings, preexec_fn=full_disk)
                old = read(app.settings_path)
                app.signal(sig)
                self.assertEqual(app.wait_exit(5), 0, "the program did not end")
                self.assertFalse(harness.find_windows(MESSAGE_TITLE), "a message box came up")
                self.assertTrue(any("could not save its settings" in l for _, l in app.err), app.transcript())
                self.assertEqual(read(app.settings_path), old)

    def test_a_sound_far_too_long_is_not_played_and_the_door_ends_a_long_one(self):
        app = self.plinkett(settings=keep_settings)
        # An hour (declared and there) stands in for the shipped B.wav; 50 s is played.
        sparse_wave(os.path.join(app.user_dir, "B.wav"), 3600)
        tone_wave(os.path.join(app.user_dir, "A.wav"), 50)
        where = harness.layout()
        harness.click(*where.menu_button(DOODLE))
        self.assertTrue(harness.wait_window(test_doodle.TITLE, 20), "Doodle did not appear")
        time.sleep(0.5)
        start = len(app.sounds())
        harness.xdo("type", "b")
        self.assertTrue(app.wait_sound(r"play B\.wav wait", start=start, timeout=10))
        # The shipped B is short: the window answers again within seconds.
        start = len(app.sounds())
        harness.xdo("type", "a")
        self.assertTrue(app.wait_sound(r"play A\.wav wait", start=start, timeout=15), app.sounds()[start:])
        time.sleep(1)
        test_doodle.click(*where.doodle_button("exit"))
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 5), "the door waited for the sound")
        self.assertIn("stop", app.sounds()[start:])
        self.exit_menu(app)
        self.assertEqual(app.wait_exit(20), 0)

        # Ended by the desktop in the middle of a long sound: at once too.
        app = self.plinkett(settings=keep_settings)
        tone_wave(os.path.join(app.user_dir, "A.wav"), 50)
        harness.xdo("mousemove", "--sync", 5, 5)
        harness.click(*where.menu_button(DOODLE))
        self.assertTrue(harness.wait_window(test_doodle.TITLE, 20), "Doodle did not appear")
        time.sleep(0.5)
        start = len(app.sounds())
        harness.xdo("type", "a")
        self.assertTrue(app.wait_sound(r"play A\.wav wait", start=start, timeout=15), app.sounds()[start:])
        time.sleep(1)
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(5), 0, "the program waited for the sound")


if __name__ == "__main__":
    harness.main()
