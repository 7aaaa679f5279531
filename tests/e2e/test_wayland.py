"""The program in a Wayland session: a headless weston of the test's own with
XWayland. The program runs through XWayland on purpose (an X client even with
Qt's Wayland plugin installed): the menu fills the screen, an activity opens
and returns, Options and its help open over their owners, the
program's own pointer shows over the menu, and it ends cleanly when the
session ends it.
Where weston cannot start, the test says so and is skipped."""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_window_manager import origin, transient_for  # noqa: E402

ANIMALS = 5


class _CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def cursor_image():
    """(width, height, hot spot, pixels) of the pointer the X server shows now."""
    x11 = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(_CursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(os.environ["DISPLAY"].encode())
    try:
        img = xfixes.XFixesGetCursorImage(dpy)
        c = img.contents
        shape = (c.width, c.height, c.xhot, c.yhot, tuple(c.pixels[i] & 0xFFFFFFFF for i in range(c.width * c.height)))
        x11.XFree(img)
        return shape
    finally:
        x11.XCloseDisplay(dpy)


class Wayland(harness.TestCase):
    def setUp(self):
        super().setUp()
        self._saved = {k: os.environ.get(k) for k in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE")}
        if not shutil.which("weston") or not shutil.which("Xwayland"):
            self.skip_loudly("weston or Xwayland missing (scripts/deps.sh test installs them)")
        self.runtime = tempfile.mkdtemp(prefix="plinkett-wayland-")
        os.chmod(self.runtime, 0o700)
        log = os.path.join(self.runtime, "weston.log")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime)
        env.pop("DISPLAY", None)
        self.weston = harness.Process(["weston", "--backend=headless-backend.so", "--xwayland", "--socket=wayland-0",
                                       "--width=1024", "--height=768", "--idle-time=0", "--log=" + log], env=env)
        self._procs.append(self.weston)

        def display():
            try:
                with open(log) as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
                return m and m.group(1)
            except OSError:
                return None

        d = harness.wait_for(display, 15, 0.1)
        if not d or not self.weston.running():
            self.skip_loudly("weston did not start: %s" % "\n".join(self.weston.lines("err"))[-2000:])
        # Everything from here on (the program, xdotool, screenshots) is on
        # weston's XWayland display.
        os.environ.update(DISPLAY=d, WAYLAND_DISPLAY=os.path.join(self.runtime, "wayland-0"), XDG_SESSION_TYPE="wayland")
        if harness.wait_for(lambda: subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                                   timeout=10).returncode == 0, 20, 0.2) is None:
            self.skip_loudly("XWayland did not start under weston")
        # Pointer moves through XTest: XWayland does not let a client warp the
        # pointer (xdotool's mousemove loses its connection there).
        self.xtest = harness.XTest()

    def move(self, x, y):
        self.xtest.xtst.XTestFakeMotionEvent(self.xtest.dpy, -1, int(x), int(y), 0)
        self.xtest.x11.XSync(self.xtest.dpy, 0)
        time.sleep(0.05)

    def click(self, x, y):
        self.xtest.click(x, y)

    def tearDown(self):
        if getattr(self, "xtest", None):
            self.xtest.close()
        super().tearDown()
        for k, v in self._saved.items():
            if v is None:
                os.environ.pop(k, None)
            else:
                os.environ[k] = v
        shutil.rmtree(getattr(self, "runtime", ""), ignore_errors=True)

    def skip_loudly(self, why):
        print("\nSKIPPED (the Wayland session is not tested): " + why, file=sys.stderr, flush=True)
        self.skipTest(why)

    def test_the_program_runs_through_xwayland(self):
        app = self.plinkett()
        where = harness.layout()
        self.assertEqual(harness.screen_size(), (1024, 768))
        # An X client: its windows are XWayland's, and the menu covers the screen.
        menu = harness.find_windows(harness.MENU_TITLE)
        self.assertTrue(menu, "the menu is no window of the X display")
        self.assertEqual(origin(menu[0]), (0, 0, 1024, 768))

        # The program's own pointer over the menu, the arrow over Options.
        self.move(600, 400)
        time.sleep(0.5)
        over_menu = cursor_image()

        self.click(*where.menu_button(ANIMALS))
        self.assertTrue(harness.wait_window("Plinkett - Animals", 20), "Animals did not open")
        time.sleep(0.5)
        self.click(*where.picture_exit())
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")
        time.sleep(0.5)

        self.click(*where.menu_options())
        self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "the Options window did not open")
        options = int(harness.find_windows(harness.OPTIONS_TITLE)[0])
        self.assertEqual(transient_for(options), int(menu[0]), "Options is not transient for the menu")
        # Weston places a new window itself once it is mapped: read where it
        # is once it stays there.
        ox, oy, ow, oh = harness.wait_for(lambda: (lambda a: a if (time.sleep(0.3) or origin(options) == a) else None)(
            origin(options)), 10)
        self.move(ox + 5, oy + 5)
        time.sleep(0.5)
        self.assertNotEqual(cursor_image(), over_menu, "the menu shows the arrow, not the program's pointer")
        # Under weston the pointer of the X clients is where the compositor
        # says (its headless screen has no pointer to move onto Options), but
        # the keyboard goes to the window it activated: Options' own keys.
        # Alt+H opens the help, a dialog of Options.
        harness.xdo("key", "alt+h")
        self.assertTrue(harness.wait_window("Plinkett Help", 10), "Alt+H opened no help")
        help_window = int(harness.find_windows("Plinkett Help")[0])
        self.assertEqual(transient_for(help_window), options, "the help is not transient for Options")
        hx, hy, hw, hh = harness.wait_for(lambda: (lambda a: a if (time.sleep(0.3) or origin(help_window) == a)
                                                   else None)(origin(help_window)), 10)
        # Weston places a transient window itself, near its owner: on it.
        self.assertTrue(hx < ox + ow and ox < hx + hw and hy < oy + oh and oy < hy + hh,
                        "the help is not over Options: %s, %s" % ((hx, hy, hw, hh), (ox, oy, ow, oh)))
        # The keyboard is the help's now, and the pointer cannot reach Options:
        # the program is ended as a Wayland session ends it.
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(15), 0, "the program did not end cleanly")


if __name__ == "__main__":
    harness.main()
