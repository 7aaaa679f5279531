"""Start-up and click-to-sound measurements, run by scripts/bench.sh with the
test servers up: python3 bench.py BUILD_DIR [RUNS]

- start-up: from exec until the menu is fully on the screen (a grid of pixels
  read back from the X server shows the settled menu), with its picture cache
  (warm) and without (cold), against a minimal full-screen Qt Widgets window
  (tests/bench/minimal_window.cpp) timed the same way, the runs interleaved;
- click to sound: a real button release to the first non-silent sample at the
  null sink's monitor, through the program's sound player (the probe window's
  short tone, played without waiting);
- Music key to sound: a real press on a key of the Music keyboard (which acts
  on the press) to the first non-silent sample at the monitor, through the
  program itself with its piano notes;
- song timer drift: each note of the longest built-in song against the time
  the song timer should play it (one 300 ms tick a note, two a rest, counted
  from the first note), as the sound log reports it;
- media build: the run folder made from nothing in a fresh build tree of its
  own (the generator tool and the library it needs included, configuring not),
  and a rebuild of BUILD_DIR's run folder with nothing changed (the second of
  two, so the first may catch up on any real change).
"""

import ctypes
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

MENU_TARGET_WARM = 1.2  # the menu's start-up, at most this many times the minimal window's
MENU_TARGET_COLD = 1.4  # the same with the picture cache deleted
SOUND_TARGET_MS = 30.0
MEDIA_REBUILD_TARGET_S = 2.0
MEDIA_BUILD_TIMEOUT_S = 900  # a full media build that takes longer is reported as failed
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class ScreenPixels:
    """Single pixels of the root window, read back from the X server
    (XGetImage): what is on the screen, not what a program says it drew."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        x = self.x11
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x.XOpenDisplay(None)
        if not self.dpy:
            raise OSError("cannot open the display")
        self.root = x.XDefaultRootWindow(self.dpy)
        w, h = harness.screen_size()
        # A grid over the whole screen, clear of the edges.
        self.points = [(int(w * (i + 0.5) / 6), int(h * (j + 0.5) / 5)) for i in range(6) for j in range(5)]

    def read(self, points=None):
        out = []
        for px, py in points or self.points:
            img = self.x11.XGetImage(self.dpy, self.root, px, py, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
            if not img:
                out.append(None)
                continue
            out.append(self.x11.XGetPixel(img, 0, 0) & 0xFFFFFF)
            self.x11.XDestroyImage(img)
        return out

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


def end(p):
    if p.poll() is None:
        p.send_signal(signal.SIGTERM)
        try:
            p.wait(10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait(10)


def settled_picture(screen, argv, cwd, env):
    """The pixels a program's window shows once it has settled: {point: colour}
    for the grid points that differ from the empty screen and keep their
    colour for a second. Empty when the window did not appear."""
    empty = screen.read()
    p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        time.sleep(3.0)
        first = screen.read()
        time.sleep(1.0)
        second = screen.read()
    finally:
        end(p)
    time.sleep(0.3)
    return {pt: c for pt, c, c2, e in zip(screen.points, first, second, empty) if c == c2 and c != e}


def time_to_screen(screen, argv, cwd, env, picture, timeout=20):
    """Milliseconds from exec until every point of `picture` shows its colour on
    the screen, or None."""
    points = list(picture)
    want = [picture[pt] for pt in points]
    started = time.monotonic()
    p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    result = None
    try:
        while time.monotonic() - started < timeout:
            if screen.read(points) == want:
                result = (time.monotonic() - started) * 1000
                break
            time.sleep(0.001)
    finally:
        end(p)
    # The next run starts on an empty screen.
    harness.wait_for(lambda: screen.read(points) != want, 5, 0.02)
    return result


def startup(build, run_dir, runs):
    """Start-up to the window being on the screen: the menu with its picture
    cache (warm) and without (cold, a fresh empty cache folder each run),
    against the minimal window, runs interleaved. Returns
    {"menu warm": [...], "menu cold": [...], "minimal": [...]} in ms, or a
    reason."""
    screen = ScreenPixels()
    root = tempfile.mkdtemp(prefix="plinkett-bench-start-")
    try:
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        warm_env = dict(env, XDG_CACHE_HOME=os.path.join(root, "warm-cache"))
        menu = [os.path.join(build, "plinkett")]
        mini = [os.path.join(build, "tests", "minimal_window")]
        menu_picture = settled_picture(screen, menu, run_dir, warm_env)  # also fills the warm cache
        mini_picture = settled_picture(screen, mini, root, env)
        if len(menu_picture) < 5 or len(mini_picture) < 5:
            return "the windows did not show (%d / %d points)" % (len(menu_picture), len(mini_picture))
        times = {"menu warm": [], "menu cold": [], "minimal": []}
        for k in range(runs):
            cold_env = dict(env, XDG_CACHE_HOME=os.path.join(root, "cold-cache-%d" % k))
            order = [("minimal", mini, root, env, mini_picture), ("menu warm", menu, run_dir, warm_env, menu_picture),
                     ("menu cold", menu, run_dir, cold_env, menu_picture)]
            if k % 2:
                order.reverse()
            for what, argv, cwd, e, picture in order:
                t = time_to_screen(screen, argv, cwd, e, picture)
                if t is not None:
                    times[what].append(t)
                time.sleep(0.2)
        return times
    finally:
        screen.close()
        shutil.rmtree(root, ignore_errors=True)


def click_to_sound(build, runs):
    probe = harness.Process([os.path.join(build, "tests", "waitprobe")])
    monitor = None
    try:
        if not harness.wait_window("Plinkett wait probe", 30):
            return [], "the probe window did not appear"
        monitor = harness.Monitor()
        time.sleep(0.5)
        try:
            xt = harness.XTest()
            click = xt.click
        except OSError:
            xt = None

            def click(x, y):
                harness.click(x, y)
                return time.monotonic()
        found = []
        for _ in range(runs):
            monitor.wait_silence(0.2, timeout=5)
            t = click(450, 50)  # the probe's T button
            i = monitor.first_sound(after=t - 0.005, timeout=3)
            if i is not None:
                found.append((t, i))
            time.sleep(0.3)
        if xt:
            xt.close()
        return [(monitor.arrival_of(i) - t) * 1000 for t, i in found], None
    finally:
        probe.stop()
        if monitor:
            monitor.stop()


MUSIC = 9
MUSIC_TITLE = "Plinkett - Music"
LONGEST_SONG = 8
LONGEST_SONG_NOTES = "0P12P0202P1P233213P2P34P2424P3P455435P4P012345P5P123456P6P234567P7653P64P7421"
NOTE_LINE = re.compile(r"play key\d\d\.wav nowait$")


def open_music(root):
    """The program with its Music window open, or (None, why)."""
    app = harness.Plinkett(root)
    if not harness.wait_window(harness.MENU_TITLE, 30):
        app.stop()
        return None, "the menu did not appear"
    time.sleep(0.5)
    where = harness.layout()
    harness.click(*where.menu_button(MUSIC))
    if not harness.wait_window(MUSIC_TITLE, 20):
        app.stop()
        return None, "Music did not appear"
    time.sleep(0.5)
    return app, None


def music_key_to_sound(build, runs):
    root = tempfile.mkdtemp(prefix="plinkett-bench-music-")
    app, monitor, xt = None, None, None
    try:
        monitor = harness.Monitor()
        app, problem = open_music(root)
        if problem:
            return [], problem
        where = harness.layout()
        try:
            xt = harness.XTest()
        except OSError as e:
            return [], "no XTest: %s" % e
        found = []
        for k in range(runs):
            monitor.wait_silence(0.2, timeout=8)
            t = xt.press(*where.music_key(k % 10))
            i = monitor.first_sound(after=t - 0.005, timeout=3)
            if i is not None:
                found.append((t, i))
            time.sleep(0.3)
        return [(monitor.arrival_of(i) - t) * 1000 for t, i in found], None
    finally:
        if xt:
            xt.close()
        if app:
            app.stop()
        if monitor:
            monitor.stop()
        shutil.rmtree(root, ignore_errors=True)


def song_timer_drift(build):
    """[(note index, ms late against the song timer's rhythm)] over the longest song, or ([], why)."""
    root = tempfile.mkdtemp(prefix="plinkett-bench-song-")
    app = None
    try:
        app, problem = open_music(root)
        if problem:
            return [], problem
        start = len(app.lines("err"))
        harness.click(*harness.layout().music_song(LONGEST_SONG))
        expected, t = [], 0.0
        for c in LONGEST_SONG_NOTES:
            if c == "P":
                t += 0.6
            else:
                expected.append(t)
                t += 0.3
        if not harness.wait_for(lambda: sum(1 for l in app.lines("err")[start:] if NOTE_LINE.search(l)) >= len(expected),
                                t + 10, 0.2):
            return [], "the song did not play to its end"
        with app._cv:
            times = [when for when, line in app.err[start:] if NOTE_LINE.search(line)]
        first = times[0] - expected[0]
        return [(k, (when - first - e) * 1000) for k, (when, e) in enumerate(zip(times, expected))], None
    finally:
        if app:
            app.stop()
        shutil.rmtree(root, ignore_errors=True)


def timed_build(build, timeout):
    """Seconds `cmake --build BUILD --target run_folder` took, or (None, why)."""
    started = time.monotonic()
    try:
        p = subprocess.run(["cmake", "--build", build, "--target", "run_folder"], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, "over %d s" % timeout
    if p.returncode != 0:
        return None, "failed: %s" % p.stderr.decode(errors="replace").strip()[-300:]
    return time.monotonic() - started, None


def media_builds(build):
    """[(what, seconds or None, why, target text)] for the two media builds."""
    results = []
    fresh = tempfile.mkdtemp(prefix="plinkett-media-")
    try:
        # Just what the run folder needs: no tests, no benchmarks.
        configure = subprocess.run(["cmake", "-S", SOURCE_DIR, "-B", fresh, "-G", "Ninja", "-DPLINKETT_TESTS=OFF",
                                    "-DPLINKETT_BENCH=OFF"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=120)
        if configure.returncode != 0:
            results.append(("full, from nothing", None, "configure failed", "n/a"))
        else:
            seconds, why = timed_build(fresh, MEDIA_BUILD_TIMEOUT_S)
            results.append(("full, from nothing", seconds, why, "n/a"))
    except subprocess.TimeoutExpired:
        results.append(("full, from nothing", None, "configure took over 120 s", "n/a"))
    finally:
        shutil.rmtree(fresh, ignore_errors=True)
    timed_build(build, MEDIA_BUILD_TIMEOUT_S)
    seconds, why = timed_build(build, 60)
    results.append(("no change, " + os.path.basename(build) + "/", seconds, why,
                    "at most %.0f s -> %s" % (MEDIA_REBUILD_TARGET_S, "n/a" if seconds is None else
                                              "met" if seconds <= MEDIA_REBUILD_TARGET_S else "NOT met")))
    return results


def med(xs):
    return statistics.median(xs) if xs else float("nan")


def report_latency(title, latencies, problem):
    print(title)
    if problem or not latencies:
        print("  no measurement: %s" % (problem or "no sound reached the monitor"))
    else:
        m = med(latencies)
        print("  median %.1f ms of %d (min %.1f, max %.1f)   target: at most %.0f ms -> %s"
              % (m, len(latencies), min(latencies), max(latencies), SOUND_TARGET_MS,
                 "met" if m <= SOUND_TARGET_MS else "NOT met"))


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    harness.BUILD_DIR = build
    root = tempfile.mkdtemp(prefix="plinkett-bench-")
    try:
        run_dir = os.path.join(root, "run")
        shutil.copytree(os.path.join(build, "run"), run_dir)
        times = startup(build, run_dir, runs)
    finally:
        shutil.rmtree(root, ignore_errors=True)

    print("Start-up: exec to the window fully on the screen (pixels read back from the X server), "
          "median of %d interleaved runs (ms)" % runs)
    if isinstance(times, str):
        print("  no measurement: %s" % times)
    else:
        base = med(times["minimal"])
        print("  %-34s %8.1f   (%d runs)" % ("minimal Qt window, full screen", base, len(times["minimal"])))
        for what, target in (("menu warm", MENU_TARGET_WARM), ("menu cold", MENU_TARGET_COLD)):
            m = med(times[what])
            ratio = m / base
            print("  %-34s %8.1f   (%d runs)  %.2fx the minimal window   target: at most %.1fx -> %s"
                  % (what + (" (picture cache kept)" if what.endswith("warm") else " (no picture cache)"), m,
                     len(times[what]), ratio, target, "met" if ratio <= target else "NOT met"))

    report_latency("Click to sound on the null sink (real button release to the first non-silent sample at the "
                   "monitor)", *click_to_sound(build, max(runs, 15)))
    report_latency("Music key to sound (real press on a key to the first non-silent sample at the monitor)",
                   *music_key_to_sound(build, max(runs, 15)))

    drift, problem = song_timer_drift(build)
    print("Song timer drift over built-in song %d (each note against one 300 ms tick a note, two a rest)"
          % LONGEST_SONG)
    if problem or not drift:
        print("  no measurement: %s" % (problem or "no notes"))
    else:
        lates = [d for _, d in drift]
        print("  %d notes: last note %+.1f ms, median %+.1f ms, early at most %.1f ms, late at most %.1f ms"
              % (len(drift), lates[-1], med(lates), -min(min(lates), 0), max(max(lates), 0)))

    # Last: the full build keeps every core busy and would disturb the timings above.
    print("Media build: cmake --build DIR --target run_folder (s)")
    for what, seconds, why, target in media_builds(build):
        shown = "%8.2f" % seconds if seconds is not None else "  no measurement: %s" % why
        print("  %-26s %s   target: %s" % (what, shown, target))


if __name__ == "__main__":
    main()
