"""Where the family's files live. Started from an unrelated folder with a
fresh user folder, the program reads its shipped media from beside itself,
writes only into the user folder and never changes the shipped folder; a
program copied away from its media says so once; a save that cannot happen is
told to the parent before the program ends; and an installed copy finds its
media and validates as a desktop program."""

import hashlib
import os
import resource
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ANIMALS = 5
ANIMALS_TITLE = "Plinkett - Animals"
MESSAGE_TITLE = "Plinkett"
SOURCE_DIR = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def checksums(folder):
    sums = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as f:
            sums[name] = hashlib.sha256(f.read()).hexdigest()
    return sums


# Settings line 5 is Animals: browse mode, and a click plays the name, then the call.
ANIMALS_BROWSE = harness.settings_line(5, [0, 2])


class Folders(harness.TestCase):
    def message_box(self, timeout=15):
        return harness.wait_window(MESSAGE_TITLE, timeout)

    def test_started_elsewhere_it_reads_the_shipped_media_and_writes_only_the_user_folder(self):
        shipped = os.path.join(harness.BUILD_DIR, "run")
        before = checksums(shipped)
        app = self.plinkett()
        self.assertEqual(os.listdir(app.user_dir), [], "the start wrote into the user folder")
        where = harness.layout()
        harness.click(*where.menu_button(ANIMALS))
        self.assertTrue(harness.wait_window(ANIMALS_TITLE, 20), "Animals did not appear")
        x, y = where.picture(1)
        self.assertTrue(harness.wait_for(lambda: harness.distinct_colours(x - 60, y - 60, 120, 120) > 3, 10, 0.2),
                        "the first picture is empty")
        start = len(app.sounds())
        harness.click(x, y)
        self.assertTrue(app.wait_sound(r"play \w+\.wav wait", start=start, timeout=15),
                        "a click on a picture played nothing: %s" % app.sounds()[start:])
        harness.click(*where.picture_exit())
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")
        harness.click(*where.menu_exit())
        self.assertEqual(app.wait_exit(20), 0)
        self.assertEqual(sorted(os.listdir(app.user_dir)), [harness.SETTINGS_FILE])
        self.assertEqual(os.listdir(app.cwd), [], "the program wrote into the folder it was started from")
        self.assertEqual(checksums(shipped), before, "the shipped folder changed")

        # Regenerating the shipped settings (what a rebuild did to the family's
        # file) leaves the user folder alone.
        saved = checksums(app.user_dir)
        source = os.path.join(SOURCE_DIR, "media", "plinkett4.ini")
        if os.path.exists(source):
            os.utime(source)
        subprocess.run(["cmake", "--build", harness.BUILD_DIR, "--target", "run_folder"], check=True,
                       capture_output=True, timeout=600)
        self.assertEqual(checksums(app.user_dir), saved)

    def test_a_program_without_its_media_says_so_once_and_runs_on(self):
        alone = os.path.join(self.root, "alone")
        os.makedirs(alone)
        shutil.copy2(os.path.join(harness.BUILD_DIR, "plinkett"), alone)
        app = self.plinkett(program=os.path.join(alone, "plinkett"), wait=False)
        box = self.message_box()
        self.assertTrue(box, "no message about the missing media")
        self.assertTrue(harness.find_windows(harness.MENU_TITLE), "the menu is not up behind the message")
        harness.press_key_in(box[0], "Return")
        self.assertTrue(harness.wait_window_gone(MESSAGE_TITLE, 10), "the message stayed")
        self.assertTrue(app.running())
        self.assertTrue(harness.find_windows(harness.MENU_TITLE))
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(20), 0)
        self.assertTrue(os.path.exists(app.settings_path), "no settings written to the user folder")

    def test_a_save_that_cannot_happen_is_told_before_the_end(self):
        def full_disk():
            # Files may not grow past 64 bytes: the settings write fails as on a full disk.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, resource.RLIM_INFINITY))

        cases = [("the settings file is a folder", "folder", None),
                 ("the disk is full", "file", full_disk)]
        for name, kind, preexec in cases:
            with self.subTest(name):
                app = self.plinkett(settings=ANIMALS_BROWSE, preexec_fn=preexec)
                if kind == "folder":
                    os.remove(app.settings_path)
                    os.makedirs(app.settings_path)
                    old = None
                else:
                    with open(app.settings_path, "rb") as f:
                        old = f.read()
                harness.click(*harness.layout().menu_exit())
                box = self.message_box()
                self.assertTrue(box, "the failed save was not told")
                self.assertTrue(app.running(), "the program ended before the parent was told")
                harness.press_key_in(box[0], "Return")
                self.assertEqual(app.wait_exit(20), 0)
                if old is not None:
                    with open(app.settings_path, "rb") as f:
                        self.assertEqual(f.read(), old, "the old settings were not kept whole")

    def install(self):
        prefix = os.path.join(self.root, "prefix")
        subprocess.run(["cmake", "--install", harness.BUILD_DIR, "--prefix", prefix], check=True,
                       capture_output=True, timeout=300)
        return prefix

    def assert_menu_shows_pictures(self):
        where = harness.layout()
        x, y = where.menu_button(1)
        self.assertTrue(harness.wait_for(lambda: harness.distinct_colours(x - 60, y - 60, 120, 120) > 3, 10, 0.2),
                        "the menu shows no pictures")

    def test_an_installed_copy_finds_its_media_and_validates(self):
        prefix = self.install()
        share = os.path.join(prefix, "share")
        for path in ["bin/plinkett", "lib/plinkett/plinkett_sound.so", "lib/plinkett/plinkett_print.so",
                     "lib/plinkett/plinkett_svg.so", "share/plinkett/plinkett4.ini", "share/applications/plinkett.desktop",
                     "share/icons/hicolor/scalable/apps/plinkett.svg", "share/icons/hicolor/256x256/apps/plinkett.png",
                     "share/doc/plinkett/LICENSE", "share/doc/plinkett/CREDITS.md"]:
            self.assertTrue(os.path.exists(os.path.join(prefix, path)), path)
        self.assertEqual(checksums(os.path.join(share, "plinkett")), checksums(os.path.join(harness.BUILD_DIR, "run")))
        for tool, args in (("desktop-file-validate", [os.path.join(share, "applications", "plinkett.desktop")]),
                           ("appstreamcli", ["validate", "--no-net"] +
                            [os.path.join(share, "metainfo", f) for f in os.listdir(os.path.join(share, "metainfo"))])):
            if not shutil.which(tool):
                self.fail("%s is not installed (scripts/deps.sh test installs it)" % tool)
            r = subprocess.run([tool] + args, capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 0, "%s: %s%s" % (tool, r.stdout, r.stderr))

        app = self.plinkett(program=os.path.join(prefix, "bin", "plinkett"))
        self.assertTrue(app.wait_sound(r"play opening\.wav nowait", timeout=10), "the opening sound was not found")
        self.assertFalse(harness.find_windows(MESSAGE_TITLE), "the installed copy did not find its media")
        self.assert_menu_shows_pictures()
        # Its sound comes from the installed sound module.
        self.assertTrue(app.wait_line(r"stream opened", stream="err", timeout=10), "the sound stream was not opened")
        with open("/proc/%d/maps" % app.proc.pid) as f:
            self.assertIn(os.path.join(prefix, "lib", "plinkett", "plinkett_sound.so"), f.read())

    def test_a_copy_without_its_modules_runs_silent_and_ends_cleanly(self):
        prefix = self.install()
        shutil.rmtree(os.path.join(prefix, "lib", "plinkett"))
        alone = os.path.join(prefix, "bin", "plinkett")
        # Without the SVG module the menu's pictures can come from its art
        # cache alone (a cache folder of the test's own). What it cannot draw
        # it does not cache: a later run with the module would find it blank.
        cache = {"XDG_CACHE_HOME": os.path.join(self.root, "cache")}
        art = os.path.join(cache["XDG_CACHE_HOME"], "plinkett", "menu.art")
        blank = self.plinkett(program=alone, extra_env=cache)
        time.sleep(1.5)  # a cache write waits at most a second after the first paint
        blank.stop()
        self.assertFalse(os.path.exists(art), "pictures it could not draw were cached")
        full = self.plinkett(extra_env=cache)
        self.assertTrue(harness.wait_for(lambda: os.path.exists(art), 10, 0.1), "the art cache was not written")
        full.stop()

        app = self.plinkett(program=alone, extra_env=cache)
        self.assertTrue(app.wait_sound(r"play opening\.wav nowait", timeout=10), "the program did not start")
        self.assertTrue(app.wait_line(r"plinkett_sound\.so unavailable", stream="err", timeout=10),
                        "the missing module was not told on the log")
        self.assertFalse(harness.find_windows(MESSAGE_TITLE), "the copy did not find its media")
        self.assert_menu_shows_pictures()
        harness.click(*harness.layout().menu_exit())
        self.assertEqual(app.wait_exit(20), 0, app.transcript())


if __name__ == "__main__":
    harness.main()
