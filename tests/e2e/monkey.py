"""A seeded random-input driver over the real program, the way a small child
and a busy parent use it: clicks with every button (most of them on buttons
and cells), double clicks, bursts of clicks and keys, held keys, window
closes, across the menu and every window it opens. It runs under the test
servers (an Xvfb screen, a PulseAudio null sink) for a bounded time and fails
on:
- a crash (the program ending with anything but exit code 0),
- a sanitizer report in the program's output,
- a hang: after a piece of the window is covered and uncovered, the window
  has not painted it again within PLINKETT_MONKEY_REPAINT_S seconds (longer
  than any queued answer takes),
- a settings file that does not read back complete after the program ended,
- a resident size past PLINKETT_MONKEY_RSS_MB megabytes.
Whenever the program ends (its Exit, or its menu closed) it is checked and
started again with the same user folder.

    python3 tests/e2e/monkey.py BUILD_DIR
    PLINKETT_MONKEY_SECONDS=600 PLINKETT_MONKEY_SEED=42 python3 tests/e2e/monkey.py BUILD_DIR

PLINKETT_MONKEY_PROGRAM runs another build of the program (a sanitizer
build, with its shipped folder beside it) instead of BUILD_DIR/plinkett.
"""

import ctypes
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

SECONDS = float(os.environ.get("PLINKETT_MONKEY_SECONDS", "60"))
REPAINT_S = float(os.environ.get("PLINKETT_MONKEY_REPAINT_S", "8"))
RSS_MB = float(os.environ.get("PLINKETT_MONKEY_RSS_MB", "400"))
SANITIZER = re.compile(r"ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:|WARNING: ThreadSanitizer")
# Fields per line of the settings file (lines 1..8 numeric, 9..14 two strings,
# 15 a number, 16 a string, 17 a number).
NUMERIC_FIELDS = [3, 6, 4, 4, 5, 5, 4, 6]
# No F1: it opens the help viewer, which would keep the driver out of the
# program's own windows for much of its time.
KEYS = ["Tab", "space", "Return", "Escape", "BackSpace", "Left", "Right", "Up", "Down",
        "a", "b", "c", "m", "q", "x", "z", "1", "5", "9", "0"]
OPTIONS = harness.OPTIONS_TITLE
SOUND_EDITOR = "Plinkett Sound Editor"
PEEK_EDITOR = "Plinkett - Peek-a-Boo - Edit Pictures/Words"
HELP = "Plinkett Help"
# Settings line 8 is Peek-a-Boo: "Custom Pictures" on, so Options' Pictures/Names
# opens the editor from the first start.
CUSTOM_PICTURES = harness.settings_line(8, {5: 1})


def settings_problem(data):
    """Why a settings file would not read back complete, or None."""
    if not data.endswith(b"\r\n"):
        return "not ended by CR LF"
    lines = data[:-2].split(b"\r\n")
    if len(lines) != 17:
        return "%d lines" % len(lines)
    number = re.compile(rb"-?\d+$")
    string = re.compile(rb'"[^"\r\n]*"$')
    for k, line in enumerate(lines, 1):
        if k <= 8:
            fields = line.split(b",")
            if len(fields) != NUMERIC_FIELDS[k - 1] or not all(number.match(f) for f in fields):
                return "line %d: %r" % (k, line)
        elif k <= 14:
            if not re.match(rb'"[^"\r\n]*","[^"\r\n]*"$', line):
                return "line %d: %r" % (k, line)
        elif k == 16:
            if not string.match(line):
                return "line %d: %r" % (k, line)
        elif not number.match(line):
            return "line %d: %r" % (k, line)
    return None


class XEvent(ctypes.Union):
    _fields_ = [("pad", ctypes.c_long * 24)]


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XSetWindowAttributes(ctypes.Structure):
    _fields_ = [("background_pixmap", ctypes.c_ulong), ("background_pixel", ctypes.c_ulong),
                ("border_pixmap", ctypes.c_ulong), ("border_pixel", ctypes.c_ulong),
                ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int),
                ("colormap", ctypes.c_ulong), ("cursor", ctypes.c_ulong)]


class X:
    """Input and screen probes straight through Xlib and XTest."""

    CW_BACK_PIXEL = 1 << 1
    CW_OVERRIDE_REDIRECT = 1 << 9
    CLIENT_MESSAGE = 33
    Z_PIXMAP = 2

    def __init__(self):
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        xtst = self.xtst = ctypes.CDLL("libXtst.so.6")
        vp, ul, ci, cu = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint
        x11.XOpenDisplay.restype = vp
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for name, args in (("XSync", [vp, ci]), ("XFlush", [vp]), ("XCloseDisplay", [vp])):
            getattr(x11, name).argtypes = args
        x11.XDefaultRootWindow.restype = ul
        x11.XDefaultRootWindow.argtypes = [vp]
        x11.XStringToKeysym.restype = ul
        x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        x11.XKeysymToKeycode.argtypes = [vp, ul]
        x11.XInternAtom.restype = ul
        x11.XInternAtom.argtypes = [vp, ctypes.c_char_p, ci]
        x11.XSendEvent.argtypes = [vp, ul, ci, ctypes.c_long, ctypes.c_void_p]
        x11.XCreateWindow.restype = ul
        x11.XCreateWindow.argtypes = [vp, ul, ci, ci, cu, cu, cu, ci, cu, vp, ul,
                                      ctypes.POINTER(XSetWindowAttributes)]
        for name in ("XMapRaised", "XDestroyWindow"):
            getattr(x11, name).argtypes = [vp, ul]
        x11.XGetImage.restype = vp
        x11.XGetImage.argtypes = [vp, ul, ci, ci, cu, cu, ul, ci]
        x11.XGetPixel.restype = ul
        x11.XGetPixel.argtypes = [vp, ci, ci]
        x11.XFree.argtypes = [vp]
        xtst.XTestFakeMotionEvent.argtypes = [vp, ci, ci, ci, ul]
        xtst.XTestFakeButtonEvent.argtypes = [vp, cu, ci, ul]
        xtst.XTestFakeKeyEvent.argtypes = [vp, cu, ci, ul]
        self.dpy = x11.XOpenDisplay(None)
        if not self.dpy:
            raise OSError("cannot open the display")
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.wm_protocols = x11.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        self.wm_delete = x11.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)

    def sync(self):
        self.x11.XSync(self.dpy, 0)

    def move(self, x, y):
        self.xtst.XTestFakeMotionEvent(self.dpy, -1, int(x), int(y), 0)
        self.sync()

    def button(self, b, down):
        self.xtst.XTestFakeButtonEvent(self.dpy, b, 1 if down else 0, 0)
        self.sync()

    def key(self, name, down):
        code = self.x11.XKeysymToKeycode(self.dpy, self.x11.XStringToKeysym(name.encode()))
        if code:
            self.xtst.XTestFakeKeyEvent(self.dpy, code, 1 if down else 0, 0)
            self.sync()

    def close_window(self, window):
        """Asks a window to close, as a window manager's close button does."""
        ev = XClientMessageEvent(type=self.CLIENT_MESSAGE, window=window, message_type=self.wm_protocols, format=32)
        ev.data[0] = self.wm_delete
        self.x11.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(ev))
        self.sync()

    def pixel(self, x, y):
        img = self.x11.XGetImage(self.dpy, self.root, int(x), int(y), 1, 1, 0xFFFFFFFF, self.Z_PIXMAP)
        if not img:
            return None
        p = self.x11.XGetPixel(img, 0, 0)
        # What XDestroyImage (a macro) does for such an image: its pixels
        # (the pointer after four ints), then the image.
        self.x11.XFree(ctypes.c_void_p.from_address(img + 4 * ctypes.sizeof(ctypes.c_int)).value)
        self.x11.XFree(img)
        return p & 0xFFFFFF

    def cover(self, x, y, w, h, colour):
        """Maps a plain window over (x, y, w, h) and destroys it again: the
        window beneath must paint that part anew."""
        attrs = XSetWindowAttributes(background_pixel=colour, override_redirect=1)
        win = self.x11.XCreateWindow(self.dpy, self.root, int(x), int(y), int(w), int(h), 0, 0, 1, None,
                                     self.CW_BACK_PIXEL | self.CW_OVERRIDE_REDIRECT, ctypes.byref(attrs))
        self.x11.XMapRaised(self.dpy, win)
        self.sync()
        time.sleep(0.05)
        self.x11.XDestroyWindow(self.dpy, win)
        self.sync()

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def windows_of(pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                                 capture_output=True, text=True, timeout=10).stdout
    return [int(w) for w in out.split()]


def window_name(w):
    out = subprocess.run(["xdotool", "getwindowname", str(w)], capture_output=True, text=True, timeout=10)
    return out.stdout.strip()


def window_origin(w):
    """The screen pixel of a window's top left corner."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(w)], capture_output=True, text=True,
                                 timeout=10).stdout
    fields = dict(l.split("=", 1) for l in out.split() if "=" in l)
    return int(fields.get("X", 0)), int(fields.get("Y", 0)), int(fields.get("WIDTH", 0)), int(fields.get("HEIGHT", 0))


def rss_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0


class Monkey:
    def __init__(self, program, seed):
        self.program = program
        self.rng = random.Random(seed)
        self.x = X()
        self.root = tempfile.mkdtemp(prefix="plinkett-monkey-")
        self.data_home = os.path.join(self.root, "data")
        self.cwd = os.path.join(self.root, "elsewhere")
        os.makedirs(self.cwd)
        self.width, self.height = harness.screen_size()
        self.layout = harness.Layout(self.width, self.height)
        self.app = None
        self.events = 0
        self.starts = 0
        self.max_rss = 0
        self.takes = 0
        # Seconds spent with each window on top, for the summary.
        self.time_in = {}
        self.last_act = time.monotonic()

    # ------------------------------------------------------------ the program

    def start(self):
        settings = os.path.join(self.data_home, "plinkett", harness.SETTINGS_FILE)
        if not os.path.exists(settings):
            os.makedirs(os.path.dirname(settings), exist_ok=True)
            with open(os.path.join(harness.BUILD_DIR, "run", harness.SETTINGS_FILE), "rb") as f:
                lines = f.read().decode("latin-1").split("\r\n")[:-1]
            with open(settings, "wb") as f:
                f.write("".join(l + "\r\n" for l in CUSTOM_PICTURES(lines)).encode("latin-1"))
        env = dict(os.environ)
        env["XDG_DATA_HOME"] = self.data_home
        env.pop("QT_QPA_PLATFORM", None)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        self.app = harness.Process([self.program], cwd=self.cwd, env=env)
        self.starts += 1
        if not harness.wait_window(harness.MENU_TITLE, 30):
            self.fail("the menu did not appear")
        time.sleep(0.3)

    def check_ended(self):
        """Called once the program has ended, or was asked to: its exit and its settings."""
        code = self.app.wait_exit(20)
        if code is None:
            self.fail("the program did not end within 20 s of being asked to (a hang at exit)")
        self.app.stop()
        self.check_output()
        if code != 0:
            self.fail("the program ended with %s" % code)
        path = os.path.join(self.data_home, "plinkett", harness.SETTINGS_FILE)
        if not os.path.exists(path):
            self.fail("no settings file after the program ended")
        with open(path, "rb") as f:
            problem = settings_problem(f.read())
        if problem:
            self.fail("the settings file does not read back complete: %s" % problem)

    def check_output(self):
        for line in self.app.lines("err"):
            if SANITIZER.search(line):
                self.fail("sanitizer report: %s" % line)

    def fail(self, why):
        print("FAIL after %d events, %d starts: %s" % (self.events, self.starts, why))
        if self.app and self.app.running() and shutil.which("gdb"):
            # Where a hung program is stuck.
            out = subprocess.run(["gdb", "-q", "-batch", "-p", str(self.app.proc.pid), "-ex",
                                          "thread apply all bt 60"], capture_output=True, text=True, timeout=120)
            print("\n".join(l for l in out.stdout.splitlines() if l.startswith(("#", "Thread"))))
        if self.app:
            print(self.app.transcript()[-6000:])
            shot = os.path.join(harness.BUILD_DIR, "e2e-failures", "monkey.png")
            os.makedirs(os.path.dirname(shot), exist_ok=True)
            harness.screenshot(shot)
            print("(screen kept as %s)" % shot)
            self.app.stop()
        sys.exit(1)

    # ------------------------------------------------------------ input

    def top_window(self):
        """(name, window) of the program's window that takes input now: a
        dialog over the window that opened it, an activity over the menu."""
        named = [(window_name(w), w) for w in windows_of(self.app.proc.pid)]
        order = [PEEK_EDITOR, SOUND_EDITOR, OPTIONS]
        # A message box or any other window of the program's comes first.
        for name, w in named:
            if name not in order and name != harness.MENU_TITLE and not name.startswith("Plinkett - "):
                return name, w
        for wanted in order:
            for name, w in named:
                if name == wanted:
                    return name, w
        for name, w in named:
            if name.startswith("Plinkett - "):
                return name, w
        return (named[0] if named else (None, None))

    def hot_spots(self, name):
        """(weight, left, top, width, height, control) in pixels from the
        window's corner: the controls of the dialogs, where most of the
        driver's clicks go."""
        dialogs = {OPTIONS: harness.OPTIONS, SOUND_EDITOR: harness.SOUND_EDITOR, PEEK_EDITOR: harness.PEEK_EDITOR}
        dialog = dialogs.get(name)
        if dialog is None:
            return []
        wx, wy, ww, wh = self.layout.window_rect(dialog)

        def spot(weight, control):
            x, y, w, h = self.layout.rect(dialog, control)
            return weight, x - wx, y - wy, w, h, control

        if name == OPTIONS:
            pictures = spot(12, "cmdEditNames")
            return [pictures,                                     # Pictures/Names
                    spot(4, "chkPeekUser"),                       # Custom Pictures
                    spot(12, "cmdSound"),                         # the sound editor
                    (10, 0, 0, ww, self.layout.rect(dialog, "Frame9")[1] - wy, None),  # every other frame's boxes
                    spot(3, "cmdExit")]
        if name == SOUND_EDITOR:
            return [spot(10, "lstFiles"),                         # the list of sounds
                    spot(8, "cmdPlay"),
                    spot(8, "cmdRecord"),                         # Record / Stop
                    spot(2, "cmdExit")]
        return [spot(8, "hsbPeek"),                               # the picture's scroll bar
                spot(8, "cmdPlay"),
                spot(8, "cmdRecord"),                             # Record / Stop
                spot(4, "txtChoice"),                             # the word
                spot(6, "filDisplay"),                            # the list of pictures
                spot(4, "cmdUse"),                                # Use This Picture
                spot(2, "cmdExit")]

    def in_window(self, w, spot=None):
        """A point of window w: inside the spot (pixels from its corner), else anywhere in it."""
        x, y, width, height = window_origin(w)
        if spot:
            left, top, sw, sh = spot[1:5]
            return (x + left + self.rng.uniform(0.2, 0.8) * sw,
                    y + top + self.rng.uniform(0.2, 0.8) * sh)
        return x + self.rng.randrange(max(1, width)), y + self.rng.randrange(max(1, height))

    def target(self):
        """A point, mostly on a control of the window that takes input."""
        name, w = self.top_window()
        r = self.rng.random()
        if name == harness.MENU_TITLE:
            if r < 0.68:
                return self.layout.menu_button(self.rng.randint(1, harness.MENU_BUTTONS))
            if r < 0.83:
                # The parent's button; Exit rarely, as it ends the program.
                return self.layout.menu_options()
            if r < 0.84:
                return self.layout.menu_exit()
        elif name in (OPTIONS, SOUND_EDITOR, PEEK_EDITOR):
            spots = self.hot_spots(name)
            if r < 0.80:
                return self.in_window(w, self.rng.choices(spots, [s[0] for s in spots])[0])
            if r < 0.95:
                return self.in_window(w)
        elif name and name.startswith("Plinkett - "):
            if r < 0.70:
                return self.layout.picture(self.rng.randint(1, 8))
            if r < 0.76:
                return self.layout.picture_exit()
            if r < 0.82:
                # The panel's other buttons, left of its exit.
                x, y = self.layout.picture_exit()
                return x - self.rng.randint(1, 3) * self.layout.rect(harness.activity("ANIMALS"), "cmdExit")[2], y
        elif w is not None and r < 0.8:
            # A message box: its buttons are inside it.
            return self.in_window(w)
        return self.rng.randrange(self.width), self.rng.randrange(self.height)

    def take(self):
        """In an editor: Record, a take of a moment, Stop in Record's place, then Play."""
        name, w = self.top_window()
        if name not in (SOUND_EDITOR, PEEK_EDITOR):
            return False
        spots = {s[5]: s for s in self.hot_spots(name)}
        record, play = "cmdRecord", "cmdPlay"
        if name == SOUND_EDITOR:
            self.click(*self.in_window(w, spots["lstFiles"]), button=1)  # a word to record
        x, y = self.in_window(w, spots[record])
        self.click(x, y, button=1)
        time.sleep(self.rng.uniform(0.1, 2.5))
        self.click(x, y, button=1)
        time.sleep(0.3)
        self.click(*self.in_window(w, spots[play]), button=1)
        self.takes += 1
        return True

    def click(self, x, y, button=None, hold=0.03):
        button = button or self.rng.choices([1, 3, 2], [80, 12, 8])[0]
        self.x.move(x, y)
        self.x.button(button, True)
        time.sleep(hold)
        self.x.button(button, False)
        self.events += 1

    def act(self):
        # The help viewer is a parent's look-up: read a moment, then closed.
        name, w = self.top_window()
        self.time_in[name] = self.time_in.get(name, 0) + time.monotonic() - self.last_act
        self.last_act = time.monotonic()
        if name == HELP:
            if self.rng.random() < 0.6:
                self.x.close_window(w)
                self.events += 1
                return
        # In an editor a parent records and listens most of the time.
        if name in (SOUND_EDITOR, PEEK_EDITOR) and self.rng.random() < 0.3 and self.take():
            self.events += 1
            return
        kind = self.rng.choices(["click", "double", "burst", "keys", "hold", "jiggle", "close", "rest", "take"],
                                [50, 8, 8, 10, 4, 8, 2, 10, 8])[0]
        if kind == "take" and self.take():
            self.events += 1
        elif kind in ("click", "take"):
            self.click(*self.target())
        elif kind == "double":
            x, y = self.target()
            self.click(x, y, 1)
            time.sleep(0.06)
            self.click(x, y, 1)
        elif kind == "burst":
            for _ in range(self.rng.randint(3, 8)):
                self.click(*self.target(), hold=0.01)
                time.sleep(self.rng.uniform(0.01, 0.1))
        elif kind == "keys":
            for _ in range(self.rng.randint(3, 12)):
                k = self.rng.choice(KEYS)
                self.x.key(k, True)
                self.x.key(k, False)
                self.events += 1
                time.sleep(self.rng.uniform(0.0, 0.05))
        elif kind == "hold":
            k = self.rng.choice(KEYS)
            self.x.key(k, True)
            time.sleep(self.rng.uniform(0.3, 1.5))
            self.x.key(k, False)
            self.events += 1
        elif kind == "jiggle":
            x, y = self.target()
            for _ in range(self.rng.randint(5, 20)):
                self.x.move(x + self.rng.randint(-2, 2), y + self.rng.randint(-2, 2))
                time.sleep(0.03)
            self.events += 1
        elif kind == "close":
            wins = windows_of(self.app.proc.pid)
            if wins:
                self.x.close_window(self.rng.choice(wins))
                self.events += 1
        else:
            time.sleep(self.rng.uniform(0.2, 1.0))

    # ------------------------------------------------------------ probes

    def repaints(self):
        """Covers a piece of the program's window and waits for it to be
        painted again; False when it is not within REPAINT_S seconds."""
        w, h = 24, 24
        x, y = self.rng.randrange(self.width - w), self.rng.randrange(self.height - h)
        colour = 0xFE01FE  # a colour no window of the program paints
        self.x.cover(x, y, w, h, colour)
        points = [(x + 2, y + 2), (x + w - 3, y + 2), (x + w // 2, y + h // 2), (x + 2, y + h - 3), (x + w - 3, y + h - 3)]
        end = time.monotonic() + REPAINT_S
        while time.monotonic() < end:
            if any(self.x.pixel(px, py) != colour for px, py in points):
                return True
            if not self.app.running():
                return True
            time.sleep(0.05)
        return False

    def run(self, seconds):
        self.start()
        end = time.monotonic() + seconds
        next_probe = time.monotonic() + 2
        while time.monotonic() < end:
            if not self.app.running():
                self.check_ended()
                self.start()
                continue
            self.act()
            if time.monotonic() >= next_probe and self.app.running():
                if not self.repaints():
                    self.fail("the window did not paint again within %.0f s (a hang)" % REPAINT_S)
                rss = rss_mb(self.app.proc.pid)
                self.max_rss = max(self.max_rss, rss)
                if rss > RSS_MB:
                    self.fail("resident size %.0f MB, past %.0f MB" % (rss, RSS_MB))
                self.check_output()
                next_probe = time.monotonic() + self.rng.uniform(1.5, 3.0)
        # The end of the run: close the menu like a parent would.
        if self.app.running():
            for w in windows_of(self.app.proc.pid):
                if window_name(w) == harness.MENU_TITLE:
                    self.x.close_window(w)
            if self.app.wait_exit(20) is None:
                # Something modal may hold the close back; the signal ends it as Exit does.
                self.app.signal(signal.SIGTERM)
        self.check_ended()

    def cleanup(self):
        if self.app:
            self.app.stop()
        self.x.close()
        shutil.rmtree(self.root, ignore_errors=True)


def main():
    harness.setup(sys.argv)
    seed = int(os.environ.get("PLINKETT_MONKEY_SEED", str(int(time.time()) % 1000000)))
    program = os.environ.get("PLINKETT_MONKEY_PROGRAM") or os.path.join(harness.BUILD_DIR, "plinkett")
    print("monkey: seed %d (PLINKETT_MONKEY_SEED=%d repeats it), %.0f s, %s" % (seed, seed, SECONDS, program))
    sys.stdout.flush()
    m = Monkey(program, seed)
    try:
        m.run(SECONDS)
    finally:
        m.cleanup()
    total = sum(m.time_in.values()) or 1
    print("monkey: time with each window on top: %s" % ", ".join(
        "%s %.0f%%" % (n, 100 * t / total) for n, t in sorted(m.time_in.items(), key=lambda i: -i[1]) if n))
    print("monkey: %d takes in the editors" % m.takes)
    print("monkey: ok: %d events, %d starts, largest resident size %.0f MB" % (m.events, m.starts, m.max_rss))


if __name__ == "__main__":
    main()
