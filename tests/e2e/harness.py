"""Drives the built program the way a child would: real input on a real (virtual)
screen, and the sound that actually reaches the speakers.

scripts/test.sh starts the servers this needs: an Xvfb screen (DISPLAY) and a
private PulseAudio whose default output is a null sink (PLINKETT_TEST_SINK);
its monitor carries everything the program plays. Each test file is a script
run as `python3 test_x.py BUILD_DIR`; harness.main() runs its unittest cases.

Lengths: the program lays out in twips; the test screen has 15 twips per pixel.
On a failure the screen and the programs' output are kept in
BUILD_DIR/e2e-failures/ for debugging.
"""

import array
import bisect
import ctypes
import itertools
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import wave

MENU_TITLE = "Plinkett, Version 4.0"
OPTIONS_TITLE = "Plinkett - Options"
TWIPS_PER_PIXEL = 15
SETTINGS_FILE = "plinkett4.ini"

# Set by main() from the command line.
BUILD_DIR = None

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def menu_tips():
    """The menu's buttons in their order, by their tips' captions, read from
    the one table the program registers them in."""
    with open(os.path.join(SOURCE_DIR, "src", "activities", "register.cpp"), encoding="utf-8") as f:
        return re.findall(r'addMenuButton\(\{"([^"]+)"', f.read())


MENU_BUTTONS = len(menu_tips())


def whole(x):
    """The nearest whole number, halves to the even neighbour (as the program rounds)."""
    return round(x)


def now():
    return time.monotonic()


def wait_for(predicate, timeout, interval=0.05):
    """Polls predicate until it returns something true; returns it, or None on timeout."""
    end = now() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if now() >= end:
            return None
        time.sleep(interval)


# ---------------------------------------------------------------- the screen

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


def dialog_origin(width, height):
    """Screen pixel of a dialog's top left: centred at its design size (twips)."""
    w, h = screen_size()
    return (whole(whole(0.5 * (w * TWIPS_PER_PIXEL - width)) / TWIPS_PER_PIXEL),
            whole(whole(0.5 * (h * TWIPS_PER_PIXEL - height)) / TWIPS_PER_PIXEL))


def dialog_point(origin, left, top, width, height):
    """Pixel centre of a control given in twips inside a dialog whose top left is `origin`."""
    return (int(origin[0] + (left + width / 2) / TWIPS_PER_PIXEL),
            int(origin[1] + (top + height / 2) / TWIPS_PER_PIXEL))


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


class Layout:
    """Screen places of the program's controls, from the grid formulas its
    windows lay themselves out with (40 x 25 units of the full screen)."""

    def __init__(self, width_px, height_px, tpp=TWIPS_PER_PIXEL):
        self.tpp = tpp
        self.U = whole(width_px * tpp / 40)
        self.V = whole(height_px * tpp / 25)

    def centre(self, left, top, width, height):
        """Pixel centre of a rectangle given in twips."""
        return int((left + width / 2) / self.tpp), int((top + height / 2) / self.tpp)

    # The main menu: its picture buttons right of a 10U title strip, 10U wide
    # and three to a row, the rows sharing the screen's 25V.
    def menu_button(self, i):
        row, col = divmod(i - 1, 3)
        h = 25 * self.V / max(1, (MENU_BUTTONS + 2) // 3)
        return self.centre(10 * self.U + col * 10 * self.U, row * h, 10 * self.U, h)

    # The "?" and exit buttons at the foot of the menu's title strip.
    def menu_options(self):
        return self.centre(1.5 * self.U, 22 * self.V, 3 * self.U, 2.5 * self.V)

    def menu_exit(self):
        return self.centre(5.5 * self.U, 22 * self.V, 3 * self.U, 2.5 * self.V)

    # Animals (and Sounds): two rows of four pictures 8U wide from (2.5U, 2.5V),
    # 9U apart, rows at 2.5V and 11V; 6.5V high with names shown, else 8V (the
    # centre of the shorter one is inside both).
    def picture(self, p):
        row, col = divmod(p - 1, 4)
        return self.centre(2.5 * self.U + col * 9 * self.U, 2.5 * self.V + row * 8.5 * self.V,
                           8 * self.U, 6.5 * self.V)

    def picture_exit(self):
        # The 8U x 3V panel at 20.5V, right-aligned with the last picture; its
        # exit button at (4.5U, 0.25V) inside, 3U x 2.5V.
        return self.centre(29.5 * self.U + 4.5 * self.U, 20.5 * self.V + 0.25 * self.V,
                           3 * self.U, 2.5 * self.V)

    # Music: the keyboard is 31U x 9V at (9U, 16V), 1000 x 1000 keyboard units;
    # white keys 100 units wide, black keys 50 wide over the top two thirds.
    def music_key(self, note):
        black = [75, 175, 375, 475, 575, 775, 875]
        x, y = (100 * note + 50, 850) if note < 10 else (black[note - 10] + 25, 300)
        return self.centre(9 * self.U + x * 31 * self.U / 1000, 16 * self.V + y * 9 * self.V / 1000, 0, 0)

    # The eight song pictures, 10U x 8V, four to a row.
    def music_song(self, i):
        row, col = divmod(i - 1, 4)
        return self.centre(col * 10 * self.U, row * 8 * self.V, 10 * self.U, 8 * self.V)

    # In the control panel at (0, 16V): Play / Stop and Record / Pause at
    # 5.25U, the exit button under the instruments.
    def music_play(self):
        return self.centre(5.25 * self.U, 16 * self.V + whole(0.25 * self.V) + 2.5 * self.V, 3 * self.U, 2 * self.V)

    def music_instrument(self, k):
        return self.centre(0.75 * self.V, 16 * self.V + whole(0.25 * self.V) + 2 * self.V * k, 3 * self.U, 2 * self.V)

    def music_exit(self):
        return self.centre(0.75 * self.V, 22.5 * self.V, 3 * self.U, 2.5 * self.V)


def layout():
    return Layout(*screen_size())


def leave_editor_and_options(test, editor, options):
    """Closes the editor titled `editor` by its access key Alt+X (the adult's
    keyboard works in the dialogs), then Options by its Exit button at
    `options` (the dialog's origin); the menu is back."""
    window = find_windows(editor)[0]
    subprocess.run(["xdotool", "windowfocus", "--sync", window], timeout=10)
    xdo("key", "alt+x")
    test.assertTrue(wait_window_gone(editor, 10), "Alt+X did not close the editor")
    click(*dialog_point(options, 1560, 4320, 1095, 495))
    test.assertTrue(wait_window(MENU_TITLE, 10), "the menu did not come back")


# ---------------------------------------------------------------- processes

class Process:
    """A started program whose output lines are collected as they arrive, each
    with its arrival time."""

    def __init__(self, argv, cwd=None, env=None, preexec_fn=None):
        self.argv = argv
        self.out = []  # (time, line)
        self.err = []
        self._cv = threading.Condition()
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=preexec_fn)
        self._threads = [threading.Thread(target=self._read, args=(self.proc.stdout, self.out), daemon=True),
                         threading.Thread(target=self._read, args=(self.proc.stderr, self.err), daemon=True)]
        for t in self._threads:
            t.start()

    def _read(self, stream, into):
        for raw in iter(stream.readline, b""):
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            with self._cv:
                into.append((now(), line))
                self._cv.notify_all()
        with self._cv:
            self._cv.notify_all()

    def lines(self, stream="out"):
        with self._cv:
            return [l for _, l in (self.out if stream == "out" else self.err)]

    def wait_line(self, pattern, stream="out", start=0, timeout=15):
        """Waits for a line (from index `start` on) matching the regular
        expression; returns (index, time, match) or None."""
        rx = re.compile(pattern)
        src = self.out if stream == "out" else self.err
        end = now() + timeout
        with self._cv:
            while True:
                for i in range(start, len(src)):
                    m = rx.search(src[i][1])
                    if m:
                        return i, src[i][0], m
                start = len(src)
                left = end - now()
                if left <= 0 or (self.proc.poll() is not None and not any(t.is_alive() for t in self._threads)):
                    return None
                self._cv.wait(min(left, 0.2))

    def running(self):
        return self.proc.poll() is None

    def wait_exit(self, timeout=15):
        """The exit code, or None if it is still running after `timeout` seconds."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def signal(self, sig):
        if self.running():
            self.proc.send_signal(sig)

    def stop(self, grace=10):
        """Asks the program to end, and kills it if it has not after `grace` seconds."""
        if self.running():
            self.proc.send_signal(signal.SIGTERM)
            if self.wait_exit(grace) is None:
                self.proc.kill()
                self.proc.wait(10)
        for t in self._threads:
            t.join(5)

    def transcript(self):
        with self._cv:
            text = ["$ " + " ".join(self.argv), "exit code: %s" % self.proc.poll(), "-- stdout"]
            text += [l for _, l in self.out]
            text += ["-- stderr"] + [l for _, l in self.err]
        return "\n".join(text)


def settings_line(index, fields):
    """A settings editor for Plinkett(settings=...): line `index` (1-based)
    gets `fields`, a list of its first fields or a dict {position: value}."""
    if not isinstance(fields, dict):
        fields = dict(enumerate(fields))

    def edit(lines):
        old = lines[index - 1].split(",")
        for i, value in fields.items():
            old[i] = str(value)
        lines[index - 1] = ",".join(old)
        return lines

    return edit


SOUND_LINE = re.compile(r"(?:plinkett\.sound: )?(play \S+ (?:wait|nowait)|stop)$")


class Plinkett(Process):
    """The program as a user starts it: from an unrelated folder, its shipped
    media in BUILD_DIR/run, a fresh user folder of its own (XDG_DATA_HOME under
    `root`), and its sound log on."""

    def __init__(self, root, settings="keep", extra_env=None, program=None, preexec_fn=None):
        """settings: "keep" starts with the shipped settings (an empty user
        folder, a first run), "remove" likewise; a function given the shipped
        file's lines (without CR LF) returns the lines of a settings file put
        in the user folder."""
        self.cwd = os.path.join(root, "elsewhere")
        # A test may name the data folder itself (to look into it afterwards).
        self.data_home = (extra_env or {}).get("XDG_DATA_HOME") or os.path.join(root, "data")
        self.user_dir = os.path.join(self.data_home, "plinkett")
        os.makedirs(self.cwd)
        if callable(settings):
            os.makedirs(self.user_dir, exist_ok=True)
            with open(os.path.join(BUILD_DIR, "run", SETTINGS_FILE), "rb") as f:
                lines = f.read().decode("latin-1").split("\r\n")[:-1]
            with open(self.settings_path, "wb") as f:
                f.write("".join(l + "\r\n" for l in settings(lines)).encode("latin-1"))
        env = dict(os.environ)
        env["QT_LOGGING_RULES"] = "plinkett.sound.debug=true"
        env["XDG_DATA_HOME"] = self.data_home
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra_env or {})
        super().__init__([program or os.path.join(BUILD_DIR, "plinkett")], cwd=self.cwd, env=env,
                         preexec_fn=preexec_fn)

    @property
    def settings_path(self):
        """The settings file in the user folder (where Exit writes it)."""
        return os.path.join(self.user_dir, SETTINGS_FILE)

    def sounds(self):
        """The sound log so far: "play NAME wait|nowait" and "stop" lines."""
        return [m.group(1) for m in (SOUND_LINE.search(l) for l in self.lines("err")) if m]

    def wait_sound(self, pattern, start=0, timeout=15):
        """Waits for a sound log line matching `pattern` (from the `start`-th
        sound line on); returns its match or None."""
        rx = re.compile(pattern)

        def found():
            for s in self.sounds()[start:]:
                m = rx.fullmatch(s)
                if m:
                    return m
            return None

        return wait_for(found, timeout, 0.05)


# ---------------------------------------------------------------- the sink's monitor

TONE_HZ = 880.0


def tone_player(seconds, hz=TONE_HZ):
    """Plays a sine of `hz` into the tone sink, whose monitor is the test
    microphone (nothing the program plays reaches it), and returns at once:
    pacat takes the samples at the pace it plays them, so they are handed over
    from a thread of their own."""
    rate = 48000
    samples = array.array("h", (int(12000 * math.sin(2 * math.pi * hz * i / rate))
                                for i in range(int(seconds * rate))))
    if sys.byteorder != "little":
        samples.byteswap()
    p = subprocess.Popen(["pacat", "--raw", "--format=s16le", "--rate=%d" % rate, "--channels=1",
                          "--latency-msec=50", "--device=" + os.environ.get("PLINKETT_TEST_TONE_SINK", "plinkett_tone")],
                         stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def feed():
        try:
            p.stdin.write(samples.tobytes())
            p.stdin.close()
        except (OSError, ValueError):  # stopped before the end
            pass

    threading.Thread(target=feed, daemon=True).start()
    return p


def loud_seconds(samples, rate, threshold=1000):
    """How long `samples` are louder than `threshold` (of 32767)."""
    return sum(1 for v in samples if v > threshold or v < -threshold) / rate


def find_file(folder, name):
    """The path of `name` in `folder`, whatever its case, or None."""
    if not os.path.isdir(folder):
        return None
    return next((os.path.join(folder, f) for f in os.listdir(folder) if f.lower() == name.lower()), None)


def pitch(samples, rate, threshold=1000):
    """Frequency of the loud part of `samples` from its rising zero crossings;
    None when too little of it is loud."""
    loud = [i for i, v in enumerate(samples) if abs(v) > threshold]
    if len(loud) < rate // 10:
        return None
    part = samples[loud[0]:loud[-1]]
    rising = sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)
    return rising * rate / len(part)


class Monitor:
    """Records the test sink's monitor (everything played) as 48 kHz mono
    samples, in small fragments. The sink renders ahead in blocks, and a block
    reaches the monitor all at once: a sample's time is the arrival of the
    fragment that holds it (arrival_of)."""

    RATE = 48000

    def __init__(self):
        device = os.environ.get("PLINKETT_TEST_SINK", "plinkett_sink") + ".monitor"
        self._data = bytearray()
        self._lock = threading.Lock()
        self._arrivals = []  # (samples received, time), one per fragment
        self.offset = None
        self.proc = subprocess.Popen(["parec", "--raw", "--format=s16le", "--rate=%d" % self.RATE, "--channels=1",
                                      "--latency-msec=2", "--device=" + device],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        if wait_for(lambda: self.samples() > self.RATE // 10, 10) is None:
            self.stop()
            raise RuntimeError("no data from the sink's monitor " + device)

    def _read(self):
        fd = self.proc.stdout.fileno()
        while True:
            chunk = os.read(fd, 65536)
            t = now()
            if not chunk:
                return
            with self._lock:
                self._data += chunk
                self._arrivals.append((len(self._data) // 2, t))
                o = t - (len(self._data) // 2) / self.RATE
                if self.offset is None or o < self.offset:
                    self.offset = o

    def samples(self):
        with self._lock:
            return len(self._data) // 2

    def arrival_of(self, index):
        """When sample `index` reached the harness."""
        with self._lock:
            k = bisect.bisect_right(self._arrivals, (index, float("inf")))
            return self._arrivals[min(k, len(self._arrivals) - 1)][1]

    def time_of(self, index):
        """The stream's own timeline (least delayed arrival, steady rate), for
        turning times into sample indexes."""
        with self._lock:
            return self.offset + index / self.RATE

    def index_at(self, t):
        with self._lock:
            return max(0, int((t - self.offset) * self.RATE))

    def _window(self, start, stop):
        with self._lock:
            a = array.array("h")
            a.frombytes(bytes(self._data[2 * start:2 * stop]))
        if sys.byteorder != "little":
            a.byteswap()
        return a

    def first_sound(self, after, timeout=10, threshold=300):
        """Index of the first sample at or after time `after` whose level is
        above `threshold` (of 32767), or None if none comes within `timeout`
        seconds."""
        end = now() + timeout
        i = self.index_at(after)
        while True:
            n = self.samples()
            if n > i:
                a = self._window(i, n)
                for k, v in enumerate(a):
                    if v > threshold or v < -threshold:
                        return i + k
                i = n
            if now() >= end:
                return None
            time.sleep(0.01)

    def wait_silence(self, seconds=0.3, timeout=20, threshold=300):
        """Waits until the last `seconds` of the monitor have been silent."""
        need = int(seconds * self.RATE)

        def quiet():
            n = self.samples()
            if n < need:
                return False
            return all(-threshold <= v <= threshold for v in self._window(n - need, n))

        return wait_for(quiet, timeout, 0.05) is not None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self._thread.join(5)


# ---------------------------------------------------------------- test cases

class TestCase(unittest.TestCase):
    """Gives each test a temporary folder, starts programs and the monitor on
    request, and ends them all afterwards (killing what does not end)."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="plinkett-e2e-")
        self._procs = []
        self._monitors = []

    def tearDown(self):
        for p in reversed(self._procs):
            p.stop()
        for m in self._monitors:
            m.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def plinkett(self, settings="keep", extra_env=None, wait=True, program=None, preexec_fn=None):
        """Starts the program (BUILD_DIR/plinkett unless `program` names
        another copy) with a fresh user folder; with `wait`, returns once its
        menu is on the screen."""
        p = Plinkett(os.path.join(self.root, "p%d" % len(self._procs)), settings, extra_env, program, preexec_fn)
        self._procs.append(p)
        if wait:
            self.assertTrue(wait_window(MENU_TITLE, 30), "the menu did not appear")
            time.sleep(0.5)  # let the first paint and the opening steps finish
        return p

    def program(self, argv, title=None):
        """Starts a helper program; with a title, returns once its window is on the screen."""
        p = Process(argv)
        self._procs.append(p)
        if title:
            self.assertTrue(wait_window(title, 30), "%s did not appear" % title)
            time.sleep(0.3)
        return p

    def window_manager(self):
        """Starts openbox for this test only (it ends with the test) and
        returns once it manages windows. Openbox names itself on the screen
        before it takes windows over: one mapped in between was seen to stay
        unmapped for good. So a probe window is mapped, and mapped anew each
        second until one is on the screen, before the test's own windows."""
        wm = self.program(["openbox", "--sm-disable"])
        deadline = time.monotonic() + 20
        for n in itertools.count():
            title = "window manager probe %d" % n
            probe = Process(["xmessage", "-title", title, "-geometry", "+0+0", "probe"])
            managed = wait_window(title, 1)
            probe.stop()
            wait_window_gone(title, 5)
            if managed:
                return wm
            self.assertLess(time.monotonic(), deadline, "openbox never took a window")

    def monitor(self):
        m = Monitor()
        self._monitors.append(m)
        return m

    def record_tone(self, app, record, wave_name, seconds=2.0):
        """Records `seconds` of the test tone through an editor: a click on
        its Record button at `record`, then on Stop, which lies where Record
        was; the tone plays through the whole take. Asserts the take is played
        back as `wave_name`, and that the file in the user folder holds the
        tone for the take's length (not a fragment of it). Returns the monitor
        of the speakers."""
        # The microphone hears everything played: the menu's greeting must be
        # over before the tone is recorded, or the take holds both.
        monitor = self.monitor()
        self.assertTrue(monitor.wait_silence(0.3), "the speakers never fell silent")
        tone = tone_player(seconds + 4.0)
        time.sleep(0.5)
        started = time.time()
        # Not harness.click: after an earlier take the pointer may already be
        # there, and a move that moves nothing never ends with --sync.
        xdo("mousemove", int(record[0]), int(record[1]))
        time.sleep(0.05)
        xdo("click", 1)
        time.sleep(seconds)
        start = len(app.sounds())
        subprocess.run(["xdotool", "click", "1"], check=True, timeout=10)
        played = app.wait_sound(r"play (%s) wait" % re.escape(wave_name), start=start, timeout=10)
        tone.terminate()
        tone.wait(10)
        self.assertTrue(played, "Stop did not play the new recording back: %s" % app.sounds()[start:])

        path = find_file(app.user_dir, wave_name)
        self.assertTrue(path and os.path.getmtime(path) >= started, "no new %s in %s" % (wave_name, app.user_dir))
        with wave.open(path, "rb") as w:
            rate, width, frames = w.getframerate(), w.getsampwidth(), w.readframes(w.getnframes())
        self.assertEqual(width, 2, "not a 16-bit recording")
        recorded = array.array("h")
        recorded.frombytes(frames)
        if sys.byteorder != "little":
            recorded.byteswap()
        length = len(recorded) / rate
        self.assertTrue(seconds - 0.5 <= length <= seconds + 0.5, "a %.1f s take lasts %.2f s" % (seconds, length))
        heard = loud_seconds(recorded, rate)
        self.assertGreater(heard, 0.8 * seconds, "only %.2f s of the %.2f s take holds the tone" % (heard, length))
        f = pitch(recorded, rate)
        self.assertIsNotNone(f, "the recording is silent")
        self.assertAlmostEqual(f, TONE_HZ, delta=TONE_HZ * 0.03)
        return monitor

    def take_through_server_crash(self, app, title, record, wave_name, servers):
        """Kills the sound server during a take in the editor titled `title`
        (Record at `record`) and brings it back; `servers(step)` runs a step
        of the test servers' script. The take ends by itself as "Nothing was
        recorded.", leaves no `wave_name` behind, the program goes on, and
        once it has found the server again the next take records."""
        start = len(app.err)
        click(*record)
        time.sleep(1.0)
        servers("stop_pulse crash")
        self.take_ended(app, title, "nothing", start)
        self.assertTrue(app.running(), "the program ended with the sound server")
        self.assertIsNone(find_file(app.user_dir, wave_name), "a broken take left a recording")

        start = len(app.err)
        servers("start_pulse")
        self.assertTrue(app.wait_line(r"stream opened\s*$", stream="err", start=start, timeout=30),
                        "the program did not find the sound server again")
        self.record_tone(app, record, wave_name)

    def take_ended(self, app, title, outcome, start=0, timeout=10):
        """Waits for a take to end as `outcome` ("nothing", "no microphone"...,
        as the sound log says) from the `start`-th line of the program's
        output on, and for the message box over the editor titled `title`,
        and closes the box. Returns the seconds until the take ended."""
        asked = now()
        ended = app.wait_line(r"take %s$" % re.escape(outcome), stream="err", start=start, timeout=timeout)
        self.assertTrue(ended, "the take did not end as %r: %s" % (outcome, app.lines("err")[start:][-8:]))
        # The box has the editor's title: it is the smaller of the two windows.
        both = wait_for(lambda: len(find_windows(title)) >= 2 and find_windows(title), timeout, 0.1)
        self.assertTrue(both, "no message about the take")

        def area(window):
            out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True,
                                 text=True, timeout=10).stdout
            g = dict(l.split("=", 1) for l in out.split())
            return int(g["WIDTH"]) * int(g["HEIGHT"])

        xdo("windowfocus", "--sync", min(both, key=area))
        xdo("key", "Return")
        self.assertTrue(wait_for(lambda: len(find_windows(title)) == 1, 10, 0.1), "the message stayed")
        return ended[1] - asked

    def failure_record(self, name):
        """Keeps the screen and every program's output for a failed test."""
        folder = os.path.join(BUILD_DIR, "e2e-failures")
        os.makedirs(folder, exist_ok=True)
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        name = name.replace("__main__.", script + ".")
        base = os.path.join(folder, re.sub(r"[^A-Za-z0-9_.-]+", "_", name).strip("_"))
        screenshot(base + ".png")
        with open(base + ".log", "w") as f:
            f.write("\n\n".join(p.transcript() for p in self._procs))
        return base


class _RecordingResult(unittest.TextTestResult):
    # Python reports a failure as it happens, before tearDown: the screen still
    # shows what went wrong.
    def _record(self, test, name):
        if isinstance(test, TestCase):
            try:
                base = test.failure_record(name)
                self.stream.writeln("\n(screen and output kept as %s.png / .log)" % base)
            except Exception as e:  # keeping the record must not hide the failure
                self.stream.writeln("\n(could not keep the screen: %s)" % e)

    def addFailure(self, test, err):
        self._record(test, test.id())
        super().addFailure(test, err)

    def addError(self, test, err):
        self._record(test, test.id())
        super().addError(test, err)

    def addSubTest(self, test, subtest, err):
        if err is not None:
            self._record(test, subtest.id())
        super().addSubTest(test, subtest, err)


def setup(argv):
    """Reads BUILD_DIR from the command line; exits quietly (a skip) without the servers."""
    global BUILD_DIR
    if len(argv) < 2:
        sys.exit("usage: %s BUILD_DIR" % argv[0])
    BUILD_DIR = os.path.abspath(argv[1])
    missing = [v for v in ("DISPLAY", "PULSE_SERVER") if not os.environ.get(v)]
    if missing:
        print("skip: %s not set; scripts/test.sh starts the display and sound servers" % ", ".join(missing))
        sys.exit(0)


def main():
    setup(sys.argv)
    # Records of an earlier run of this file would tell of failures that are gone.
    folder = os.path.join(BUILD_DIR, "e2e-failures")
    script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
    if os.path.isdir(folder):
        for f in os.listdir(folder):
            if f.startswith(script + "."):
                os.remove(os.path.join(folder, f))
    runner = unittest.TextTestRunner(verbosity=2, resultclass=_RecordingResult)
    unittest.main(argv=sys.argv[:1], testRunner=runner)
