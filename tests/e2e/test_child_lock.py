"""The child lock under a real window manager (openbox): with `--child-lock`
the window manager's keys (Alt+Tab, Alt+F4, Alt+Escape, the Super key and
Super+D) and what a small child does to the Exit button (a click, a burst, a
double click, the right button held, a key held) leave the program running
with its menu in front; a two-second hold and the grown-up's answer end it
with the settings saved. Without the lock, the window manager's keys work as
on any program and Exit ends it at once. `--help` lists the option, and the
desktop entry's action starts the program with it."""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

OTHER_TITLE = "Another program"
ANIMALS = 5
DOODLE = 8
ANIMALS_TITLE = "Plinkett - Animals"
DOODLE_TITLE = "Plinkett - Doodle"
PRINT_TITLE = "Print Doodle"
WM_KEYS = [("Alt+Tab", "alt+Tab"), ("Alt+F4", "alt+F4"), ("Alt+Escape", "alt+Escape"), ("the Super key", "super"),
           ("Super+D", "super+d")]
GATE_TITLE = re.compile(r"^Plinkett - Type the number (.+)$")
LONG_AGO = 946684800  # 2000-01-01: any save is newer

UNITS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
         "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"]
TENS = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"]


def number_from_words(words):
    """ "forty-seven" -> 47, as a grown-up reads the question."""
    parts = words.split("-")
    if len(parts) == 1:
        return UNITS.index(parts[0]) if parts[0] in UNITS else 10 * TENS.index(parts[0])
    return 10 * TENS.index(parts[0]) + UNITS.index(parts[1])


def xdo(*args):
    """Runs xdotool with `args`; a failure says what xdotool said."""
    run = subprocess.run(["xdotool"] + [str(a) for a in args], capture_output=True, text=True, timeout=30)
    if run.returncode != 0:
        raise AssertionError("xdotool %s: exit %d: %s" % (" ".join(map(str, args)), run.returncode, run.stderr.strip()))


def window_names():
    """Titles of the visible windows, to say what was on the screen."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], capture_output=True, text=True,
                         timeout=10).stdout.split()
    names = []
    for w in out:
        n = subprocess.run(["xdotool", "getwindowname", w], capture_output=True, text=True, timeout=10).stdout.strip()
        if n:
            names.append(n)
    return names


def active_window():
    out = subprocess.run(["xdotool", "getactivewindow"], capture_output=True, text=True, timeout=10)
    return out.stdout.strip()


def window_origin(window):
    """The screen pixel of a window's top left inside its frame (xdotool counts
    the frame of a reparenting window manager twice)."""
    out = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True, timeout=10).stdout
    x = re.search(r"Absolute upper-left X:\s+(-?\d+)", out)
    y = re.search(r"Absolute upper-left Y:\s+(-?\d+)", out)
    return int(x.group(1)), int(y.group(1))


def gate_number():
    """The number the open question asks for, read from its title; None when no question is up."""
    for name in window_names():
        m = GATE_TITLE.match(name)
        if m:
            return number_from_words(m.group(1))
    return None


class ChildLock(harness.TestCase):
    def setUp(self):
        super().setUp()
        self.window_manager()
        # Some other program's window, for Alt+Tab to switch to.
        self.program(["xmessage", "-title", OTHER_TITLE, "-geometry", "+10+10", "another program"], OTHER_TITLE)

    def start(self, locked):
        if not locked:
            return self.plinkett()
        # The program with the option, as the desktop entry's action starts it.
        wrapper = os.path.join(self.root, "plinkett-locked")
        with open(wrapper, "w") as f:
            f.write('#!/bin/sh\nexec "%s" --child-lock "$@"\n' % os.path.join(harness.BUILD_DIR, "plinkett"))
        os.chmod(wrapper, 0o755)
        return self.plinkett(program=wrapper)

    def assert_in_front(self, app, what, title=harness.MENU_TITLE):
        time.sleep(0.7)
        self.assertTrue(app.running(), "%s ended the program" % what)
        ours = harness.find_windows(title)
        self.assertTrue(ours, "%s took %s off the screen: %s" % (what, title, window_names()))
        self.assertIn(active_window(), ours, "%s moved the keyboard off %s: %s" % (what, title, window_names()))
        self.assertIsNone(gate_number(), "%s brought up the grown-up's question" % what)

    def answer_after_hold(self, button, right=True):
        """Holds `button` for 2.5 s and answers the question that comes."""
        xdo("mousemove", "--sync", *button, "mousedown", "1", "sleep", "2.5", "mouseup", "1")
        number = harness.wait_for(gate_number, 10)
        self.assertTrue(number, "no question after a two-second hold: %s" % window_names())
        xdo("type", "--delay", "50", str(number if right else (number + 1) % 100))
        xdo("key", "Return")

    def test_locked_the_child_cannot_leave_and_a_grown_up_can(self):
        app = self.start(locked=True)
        where = harness.layout()
        exit_button = where.menu_exit()
        xdo("mousemove", "--sync", *exit_button)
        cases = [(name, ["key", key]) for name, key in WM_KEYS] + [
            ("a click on Exit", ["click", "1"]),
            ("a burst of clicks on Exit", ["click", "--repeat", "12", "--delay", "60", "1"]),
            ("a double click on Exit", ["click", "--repeat", "2", "--delay", "80", "1"]),
            ("the right button held on Exit", ["mousedown", "3", "sleep", "2.6", "mouseup", "3"]),
            ("Enter held over Exit", ["keydown", "Return", "sleep", "2.6", "keyup", "Return"]),
            ("clicks during a hold", ["mousedown", "1", "sleep", "0.5", "click", "3", "sleep", "2.2", "mouseup", "1"]),
        ]
        for name, steps in cases:
            with self.subTest(name):
                xdo(*steps)
                self.assert_in_front(app, name)

        with self.subTest("a hold and a wrong answer"):
            self.answer_after_hold(exit_button, right=False)
            self.assertTrue(harness.wait_for(lambda: gate_number() is None, 10), "the question stayed")
            self.assert_in_front(app, "a wrong answer")

        with self.subTest("an activity keeps the keyboard too"):
            harness.click(*where.menu_button(ANIMALS))
            self.assertTrue(harness.wait_window(ANIMALS_TITLE, 20), "Animals did not open")
            # F1 would open the help, a window that hands the keyboard back.
            for name, key in WM_KEYS + [("F1 and then Super+D", "F1 sleep 1 key super+d")]:
                xdo("key", *key.split())
                self.assert_in_front(app, name + " in Animals", ANIMALS_TITLE)
            harness.click(*where.picture_exit())
            self.assertTrue(harness.wait_window_gone(ANIMALS_TITLE), "Animals did not close")
            xdo("key", "alt+Tab")
            self.assert_in_front(app, "Alt+Tab after Animals")

        with self.subTest("an activity's message box keeps the keyboard"):
            harness.click(*where.menu_button(DOODLE))
            self.assertTrue(harness.wait_window(DOODLE_TITLE, 20), "Doodle did not open")
            harness.click(*where.doodle_board_point(0.3, 0.8))  # hides the back colours
            harness.click(*where.doodle_button("print"))
            box = harness.wait_window(PRINT_TITLE, 10)
            self.assertTrue(box, "the print button asked nothing: %s" % window_names())
            xdo("key", "super+d")
            time.sleep(0.7)
            self.assertTrue(harness.find_windows(DOODLE_TITLE) and harness.find_windows(PRINT_TITLE),
                            "Super+D over the print question hid the program: %s" % window_names())
            # Its Cancel button, the last one, at the foot of the box.
            out = subprocess.run(["xwininfo", "-id", box[0]], capture_output=True, text=True, timeout=10).stdout
            x, y = window_origin(box[0])
            w = int(re.search(r"Width:\s+(\d+)", out).group(1))
            h = int(re.search(r"Height:\s+(\d+)", out).group(1))
            harness.click(x + w - 52, y + h - 24)
            self.assertTrue(harness.wait_window_gone(PRINT_TITLE, 10), "Cancel did not close the question")
            xdo("key", "super+d")
            self.assert_in_front(app, "Super+D after the print question", DOODLE_TITLE)
            harness.click(*where.doodle_button("exit"))
            self.assertTrue(harness.wait_window_gone(DOODLE_TITLE), "Doodle did not close")

        with self.subTest("the grown-up's windows give the keyboard back"):
            self.answer_after_hold(where.menu_options())
            self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "Options did not open")
            # Where the window manager put it, under its title bar.
            origin = window_origin(harness.find_windows(harness.OPTIONS_TITLE)[0])
            harness.click(*where.options("cmdExit", origin=origin))
            self.assertTrue(harness.wait_window_gone(harness.OPTIONS_TITLE), "Options did not close")
            xdo("key", "super+d")
            self.assert_in_front(app, "Super+D after Options")

        if os.path.exists(app.settings_path):
            os.utime(app.settings_path, (LONG_AGO, LONG_AGO))
        self.answer_after_hold(exit_button)
        self.assertEqual(app.wait_exit(20), 0, "the right answer did not end the program")
        self.assertTrue(os.path.exists(app.settings_path), "no settings file written")
        self.assertGreater(os.path.getmtime(app.settings_path), LONG_AGO, "the settings were not saved")
        with open(app.settings_path, "rb") as f:
            self.assertEqual(f.read().count(b"\r\n"), 17)

    def test_unlocked_the_desktop_keys_work_and_exit_ends_at_once(self):
        app = self.start(locked=False)
        menu = harness.find_windows(harness.MENU_TITLE)
        xdo("key", "alt+Tab")
        other = harness.find_windows(OTHER_TITLE)
        self.assertTrue(harness.wait_for(lambda: active_window() in other, 5),
                        "Alt+Tab did not switch to the other program: the test cannot tell a lock from none")
        xdo("windowactivate", "--sync", menu[0])
        time.sleep(0.3)
        harness.click(*harness.layout().menu_exit())
        self.assertEqual(app.wait_exit(10), 0, "Exit did not end the program at once")

    def test_help_lists_the_option_and_the_desktop_action_starts_with_it(self):
        out = subprocess.run([os.path.join(harness.BUILD_DIR, "plinkett"), "--help"], capture_output=True, text=True,
                             timeout=20)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("--child-lock", out.stdout)
        entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "desktop",
                             "plinkett.desktop")
        check = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True, timeout=20)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        groups, group = {}, None
        with open(entry, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("[") and line.endswith("]"):
                    group = groups.setdefault(line[1:-1], {})
                elif "=" in line and group is not None:
                    key, value = line.split("=", 1)
                    group[key] = value
        self.assertIn("child-lock", groups["Desktop Entry"].get("Actions", "").split(";"))
        action = groups.get("Desktop Action child-lock", {})
        self.assertEqual(action.get("Name"), "Plinkett with child lock")
        self.assertEqual(action.get("Exec", "").split(), ["plinkett", "--child-lock"])


if __name__ == "__main__":
    harness.main()
