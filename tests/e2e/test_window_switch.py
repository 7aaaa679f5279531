"""Going from the menu to an activity and back, some window covers the screen
at every moment: the bare root window never shows between the two. The screen
is sampled as fast as the X server answers while the windows switch."""

import ctypes
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ANIMALS = 5
TITLE = "Plinkett - Animals"
Z_PIXMAP = 2


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


class Sampler:
    """Reads two neighbouring pixels of the root window, over and over."""

    def __init__(self, x, y):
        self.x, self.y = x, y
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XFree.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = self.x11.XOpenDisplay(None)
        if not self.dpy:
            raise OSError("cannot open the display")
        self.root = self.x11.XDefaultRootWindow(self.dpy)
        self.samples = []
        self._stop = threading.Event()
        self._thread = None

    def sample(self):
        img = self.x11.XGetImage(self.dpy, self.root, self.x, self.y, 2, 1, 0xFFFFFFFF, Z_PIXMAP)
        if not img:
            return None
        try:
            bpp = img.contents.bits_per_pixel // 8
            raw = ctypes.string_at(img.contents.data, 2 * bpp)
        finally:
            self.x11.XFree(img.contents.data)
            self.x11.XFree(img)
        return raw[:3], raw[bpp:bpp + 3]

    def start(self):
        def run():
            while not self._stop.is_set():
                self.samples.append(self.sample())

        self._thread = threading.Thread(target=run, daemon=True)
        self._thread.start()

    def stop(self):
        self._stop.set()
        if self._thread:
            self._thread.join(5)
        self.x11.XCloseDisplay(self.dpy)


class WindowSwitch(harness.TestCase):
    def test_no_frame_shows_the_bare_screen_between_menu_and_activity(self):
        where = harness.layout()
        # A corner of the first picture button, a few pixels in.
        sampler = Sampler(where.rect(harness.MENU, "picButton1")[0] + 4, 4)
        try:
            root = sampler.sample()  # the bare screen, before any window
            self.assertIsNotNone(root)
            app = self.plinkett()
            self.assertNotEqual(sampler.sample(), root, "the menu does not cover the sampled pixels")
            sampler.start()
            harness.click(*where.menu_button(ANIMALS))
            self.assertTrue(harness.wait_window(TITLE, 20), "Animals did not open")
            self.assertTrue(harness.wait_window_gone(harness.MENU_TITLE, 10))
            time.sleep(0.5)
            activity = sampler.samples[-1]
            harness.click(*where.picture_exit())
            self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")
            self.assertTrue(harness.wait_window_gone(TITLE, 10))
            time.sleep(0.3)
        finally:
            sampler.stop()
        self.assertTrue(app.running())
        self.assertNotEqual(activity, root, "Animals does not cover the sampled pixels")
        self.assertGreater(len(sampler.samples), 200, "too few samples to see a frame")
        bare = sum(1 for s in sampler.samples if s == root)
        self.assertEqual(bare, 0, "%d of %d samples showed the bare screen" % (bare, len(sampler.samples)))


if __name__ == "__main__":
    harness.main()
