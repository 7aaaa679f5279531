"""A window of the program destroyed on the X server by someone else (not
closed through a window manager) counts as that window's close: the menu
comes back from an activity, and Options is usable again after its editor."""

import ctypes
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

DOODLE = 8
DOODLE_TITLE = "Plinkett - Doodle"
EDITOR = "Plinkett - Peek-a-Boo - Edit Pictures/Words"
# Settings line 8 is Peek-a-Boo: "Custom Pictures" on, so Pictures/Names opens.
CUSTOM = harness.settings_line(8, {5: 1})


def destroy_window(window):
    """XDestroyWindow from a connection of our own, as a tool would."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(None)
    if not dpy:
        raise OSError("cannot open the display")
    x11.XDestroyWindow(dpy, int(window))
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)


class WindowDestroyed(harness.TestCase):
    def test_a_destroyed_activity_window_brings_the_menu_back(self):
        app = self.plinkett()
        where = harness.layout()
        harness.click(*where.menu_button(DOODLE))
        ids = harness.wait_window(DOODLE_TITLE, 20)
        self.assertTrue(ids, "Doodle did not appear")
        self.assertTrue(harness.wait_window_gone(harness.MENU_TITLE, 10), "the menu stayed up behind Doodle")
        destroy_window(ids[0])
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 10), "the menu did not come back")
        # The program goes on as ever: the activity opens again.
        harness.xdo("mousemove", "--sync", 5, 5)
        harness.click(*where.menu_button(DOODLE))
        self.assertTrue(harness.wait_window(DOODLE_TITLE, 20), "Doodle did not open again")
        self.assertTrue(app.running())

    def test_options_is_usable_again_after_its_editor_was_destroyed(self):
        app = self.plinkett(settings=CUSTOM)
        where = harness.layout()
        harness.click(*where.menu_options())
        self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "the Options window did not open")
        harness.click(*where.options("cmdEditNames"))
        ids = harness.wait_window(EDITOR, 10)
        self.assertTrue(ids, "the Peek-a-Boo editor did not open")
        time.sleep(0.3)
        destroy_window(ids[0])
        self.assertTrue(harness.wait_window_gone(EDITOR, 10))
        time.sleep(0.5)
        # Options' own Exit answers: the menu is back.
        harness.click(*where.options("cmdExit"))
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 10), "Options did not answer its Exit")
        harness.click(*where.menu_exit())
        self.assertEqual(app.wait_exit(20), 0)


if __name__ == "__main__":
    harness.main()
