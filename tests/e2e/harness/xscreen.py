"""The X screen: window lookups, real clicks and keys through xdotool and
XTest, and screenshots."""

import ctypes
import re
import subprocess
import time

from .common import now, wait_for

def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, timeout=10)
    w, h = out.stdout.split()
    return int(w), int(h)


def find_windows(title):
    """Ids of the visible windows whose title is exactly `title`."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"],
                         capture_output=True, text=True, timeout=10)
    return out.stdout.split()


def wait_window(title, timeout=20):
    return wait_for(lambda: find_windows(title), timeout, 0.1)


def wait_window_gone(title, timeout=20):
    return wait_for(lambda: not find_windows(title), timeout, 0.1) is not None


def click(x, y, button=1, repeat=1):
    """A real click (left unless `button` says 2 middle or 3 right; `repeat`
    clicks 40 ms apart) at screen pixel (x, y), through the X server."""
    subprocess.run(["xdotool", "mousemove", "--sync", str(int(x)), str(int(y)), "click", "--repeat", str(repeat),
                    "--delay", "40", str(button)], check=True, timeout=10)


def xdo(*args):
    """Runs xdotool with `args` (numbers are turned into text)."""
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True, timeout=20)


def press_key_in(window, key):
    """Moves the pointer into `window` and presses `key` there (without a
    window manager the keyboard goes to the window under the pointer)."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         timeout=10).stdout
    g = dict(l.split("=", 1) for l in out.split())
    x, y = int(g["X"]) + int(g["WIDTH"]) // 2, int(g["Y"]) + int(g["HEIGHT"]) // 2
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y)], check=True, timeout=10)
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", key], check=True, timeout=10)


def distinct_colours(x, y, w, h):
    """How many colours the screen shows in a rectangle of pixels."""
    shot = subprocess.run(["import", "-window", "root", "png:-"], capture_output=True, timeout=20).stdout
    out = subprocess.run(["convert", "png:-", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-format", "%k",
                          "info:"], input=shot, capture_output=True, timeout=20)
    return int(out.stdout.strip() or 0)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], capture_output=True, timeout=20)


class XTest:
    """Clicks through the XTest extension directly, for when the moment of the
    click matters to a few tenths of a millisecond (an xdotool process takes
    milliseconds to start)."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x11.XOpenDisplay(None)
        if not self.dpy:
            raise OSError("cannot open the display")

    def _click(self, x, y):
        """Clicks at (x, y); returns when the press and the release reached the server."""
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        self.x11.XSync(self.dpy, 0)
        time.sleep(0.05)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.x11.XSync(self.dpy, 0)
        pressed = now()
        time.sleep(0.03)
        self.xtst.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x11.XSync(self.dpy, 0)
        return pressed, now()

    def click(self, x, y):
        """Clicks at (x, y); returns the time the release (which a button acts on) reached the server."""
        return self._click(x, y)[1]

    def press(self, x, y):
        """Clicks at (x, y); returns the time the press (which a key acts on) reached the server."""
        return self._click(x, y)[0]

    def close(self):
        self.x11.XCloseDisplay(self.dpy)
