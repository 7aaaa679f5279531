"""Speed measurements, run by scripts/bench.sh with the test servers up:
python3 bench.py BUILD_DIR [RUNS]

Every figure is a ratio to a bare reference measured in the same run, the
program's runs and the reference's interleaved with the order alternating,
and each is shown with its min / median / max. The screen figures are taken
at three screen sizes, each on an X server of its own. The references are
tests/bench/minimal_window.cpp (one full-screen window; two that switch on a
click; a QAudioSink that plays a wave file on a click). Times are taken the
same way for both: the clock starts before the program (or the input) and
stops when pixels read back from the X server show the settled window, or
when the first non-silent sample reaches the sound server's monitor.

- start-up: exec until the menu is fully on the screen, with its picture
  cache (warm) and without (cold), against the minimal window;
- click on a Letters picture (the real program, a real click) to the first
  audible sample, against the reference playing the same wave file;
- a menu button to the activity fully on the screen, the first visit after
  start and a later one, and its Exit back to the menu fully on the screen,
  against the bare two-window switch (there and back);
- memory (resident) after every window has been opened ten times, and the
  idle CPU of the menu and of each activity, at the first screen size;
- a Music key (it acts on the press) to the first audible sample, against
  the reference started on the press;
- song timer drift: each note of the longest built-in song against the time
  the song timer should play it (one 300 ms tick a note, two a rest, counted
  from the first note), as the sound log reports it;
- media build: the run folder made from nothing in a fresh build tree of its
  own (the generator tool and the library it needs included, configuring not),
  and a rebuild of BUILD_DIR's run folder with nothing changed (the second of
  two, so the first may catch up on any real change).

BENCH_SIZES=WxH,... measures at other screen sizes, BENCH_PROGRAM=NAME another
build of the program in BUILD_DIR, BENCH_SCREEN_ONLY=1 stops after the screen
figures.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import monkey  # noqa: E402

SIZES = ((1024, 768), (1920, 1080), (3840, 2160))
GOAL_WARM = 1.15       # start-up with the picture cache, times the minimal window's
GOAL_COLD = 1.3        # the same with no picture cache
GOAL_CLICK_SOUND = 1.2  # a Letters click to its sound, times the bare sink's
GOAL_OPEN = 1.5        # a menu button to the activity, times the bare switch
GOAL_EXIT = 1.2        # Exit back to the menu, times the bare switch back
MEDIA_REBUILD_TARGET_S = 2.0
MEDIA_BUILD_TIMEOUT_S = 900  # a full media build that takes longer is reported as failed
# The program measured, in BUILD_DIR (another build of it can be set for a comparison).
PROGRAM = os.environ.get("BENCH_PROGRAM", "plinkett")
SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

ACTIVITIES = {1: "Letters", 2: "Numbers", 3: "Colors", 4: "Shapes", 5: "Animals", 6: "Sounds", 7: "Peek-a-Boo",
              8: "Doodle", 9: "Music"}
LETTERS, MUSIC = 1, 9
MUSIC_TITLE = "Plinkett - Music"


def title(index):
    return "Plinkett - " + ACTIVITIES[index]


class Screen:
    """An Xvfb screen of a given size of its own; DISPLAY names it while it is open."""

    def __init__(self, width, height):
        self.size = (width, height)
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (width, height),
                                      "-nolisten", "tcp"], pass_fds=(w,), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        end = time.monotonic() + 20
        while not number.endswith(b"\n") and time.monotonic() < end:
            if select.select([r], [], [], 0.5)[0]:
                chunk = os.read(r, 16)
                if not chunk:
                    break
                number += chunk
        os.close(r)
        if not number.strip():
            self.proc.kill()
            raise OSError("Xvfb %dx%d did not start" % self.size)
        self.old = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number.decode().strip()

    def close(self):
        if self.old is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.old
        self.proc.terminate()
        self.proc.wait(10)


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

    def pixel(self, px, py):
        img = self.x11.XGetImage(self.dpy, self.root, px, py, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            return None
        c = self.x11.XGetPixel(img, 0, 0) & 0xFFFFFF
        self.x11.XDestroyImage(img)
        return c

    def read(self, points=None):
        return [self.pixel(px, py) for px, py in points or self.points]

    def shows(self, picture):
        """Every point of `picture` ({point: colour}) shows its colour (the
        first that does not ends the look)."""
        return all(self.pixel(px, py) == c for (px, py), c in picture.items())

    def settled(self, against, wait=1.0):
        """The grid points that keep their colour over `wait` seconds and
        differ from `against` (a list of colours, one a point)."""
        first = self.read()
        time.sleep(wait)
        second = self.read()
        return {pt: c for pt, c, c2, e in zip(self.points, first, second, against) if c == c2 and c != e}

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


def start(argv, cwd, env):
    return subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)


def wait_shows(screen, picture, since, timeout=20):
    """Milliseconds from `since` until the screen shows `picture`, or None."""
    while time.monotonic() - since < timeout:
        if screen.shows(picture):
            return (time.monotonic() - since) * 1000
        time.sleep(0.0005)
    return None


def settled_picture(screen, argv, cwd, env):
    """The pixels a program's window shows once it has settled: {point: colour}
    for the grid points that differ from the empty screen and keep their
    colour for a second. Empty when the window did not appear."""
    empty = screen.read()
    p = start(argv, cwd, env)
    try:
        time.sleep(3.0)
        picture = screen.settled(empty)
    finally:
        end(p)
    time.sleep(0.3)
    return picture


def time_to_screen(screen, argv, cwd, env, picture, timeout=20):
    """Milliseconds from exec until every point of `picture` shows its colour on
    the screen, or None."""
    started = time.monotonic()
    p = start(argv, cwd, env)
    try:
        result = wait_shows(screen, picture, started, timeout)
    finally:
        end(p)
    # The next run starts on an empty screen.
    harness.wait_for(lambda: not screen.shows(picture), 5, 0.02)
    return result


class Input:
    """Real clicks through XTest, and the window manager's close."""

    def __init__(self):
        self.x = monkey.X()

    def click(self, x, y):
        """Clicks at (x, y); returns (press, release): when each reached the server."""
        self.x.move(x, y)
        time.sleep(0.05)
        self.x.button(1, True)
        pressed = time.monotonic()
        time.sleep(0.03)
        self.x.button(1, False)
        return pressed, time.monotonic()

    def close(self, title_text):
        for w in harness.find_windows(title_text):
            self.x.close_window(int(w))

    def done(self):
        self.x.x11.XCloseDisplay(self.x.dpy)


def mini_argv(build, *args):
    return [os.path.join(build, "tests", "minimal_window")] + list(args)


def startup(build, run_dir, env, runs):
    """Start-up to the window being on the screen: the menu with its picture
    cache (warm) and without (cold, a fresh empty cache folder each run),
    against the minimal window. {what: [ms]}, or a reason."""
    screen = ScreenPixels()
    root = tempfile.mkdtemp(prefix="plinkett-bench-start-")
    try:
        warm_env = dict(env, XDG_CACHE_HOME=os.path.join(root, "warm-cache"))
        menu = [os.path.join(build, PROGRAM)]
        mini = mini_argv(build)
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


class Program:
    """The program on the screen with its menu settled, its pictures cached."""

    def __init__(self, build, run_dir, env, screen):
        self.screen = screen
        self.empty = screen.read()
        self.proc = start([os.path.join(build, PROGRAM)], run_dir, env)
        self.menu = None
        if harness.wait_window(harness.MENU_TITLE, 30):
            time.sleep(1.0)
            self.menu = screen.settled(self.empty, 0.5)

    def stop(self):
        end(self.proc)
        harness.wait_for(lambda: not self.screen.shows(self.menu or {}), 5, 0.02)


def bare_switches(build, screen, xt, count):
    """[(there ms, back ms)] of the bare two-window switch."""
    empty = screen.read()
    p = start(mini_argv(build, "--switch"), None, None)
    out = []
    try:
        if not harness.wait_window("minimal window", 20):
            return out
        time.sleep(0.5)
        first = screen.settled(empty, 0.3)
        w, h = harness.screen_size()
        middle = w // 2, h // 2
        # The second window's picture, learnt once.
        xt.click(*middle)
        if not harness.wait_window("minimal window 2", 10):
            return out
        time.sleep(0.5)
        second = screen.settled([first.get(pt, -1) for pt in screen.points], 0.3)
        wait_shows(screen, first, xt.click(*middle)[1], 5)
        time.sleep(0.2)
        for _ in range(count):
            there = wait_shows(screen, second, xt.click(*middle)[1], 5)
            time.sleep(0.2)
            back = wait_shows(screen, first, xt.click(*middle)[1], 5)
            time.sleep(0.2)
            if there is not None and back is not None:
                out.append((there, back))
    finally:
        end(p)
        time.sleep(0.3)
    return out


def program_switches(build, run_dir, env, screen, xt, order, pictures):
    """One program started: each activity of `order` opened from its menu
    button twice (the first visit and a later one; four times to learn its
    picture when `pictures` has none yet), each left by Exit.
    {index: {"first": ms, "again": ms, "exit": [ms]}}; `pictures` collects
    each activity's settled picture the first time one is seen."""
    app = Program(build, run_dir, env, screen)
    out = {}
    try:
        if not app.menu:
            return out
        where = harness.layout()
        for i in order:
            r = out.setdefault(i, {"exit": []})
            # A dealt board shows its pictures in a new order each visit: an
            # activity's picture is what four visits agree on, and shrinks to
            # what a later visit shares when that one shows something else.
            visits = ("first", "again") if i in pictures else ("learn",) * 4
            for visit in visits:
                t0 = xt.click(*where.menu_button(i))[1]
                # Too few points to tell the window from others: not timed.
                timed = visit != "learn" and len(pictures[i]) >= 5
                t = wait_shows(screen, pictures[i], t0, 5) if timed else None
                if t is None:
                    if not harness.wait_window(title(i), 20):
                        break
                    time.sleep(1.5 if visit == "learn" else 0.3)
                    seen = screen.settled(list(app.menu.get(pt, -1) for pt in screen.points), 0.5)
                    old = pictures.get(i)
                    pictures[i] = seen if old is None else {pt: c for pt, c in seen.items() if old.get(pt) == c}
                else:
                    r[visit] = t
                time.sleep(0.3)
                t1 = xt.click(*where.exit(i))[1]
                back = wait_shows(screen, app.menu, t1, 5)
                if back is not None:
                    r["exit"].append(back)
                    time.sleep(0.3)
                    continue
                # An Exit that did not bring the menu back is not timed.
                xt.close(title(i))
                wait_shows(screen, app.menu, time.monotonic(), 10)
                time.sleep(0.3)
    finally:
        app.stop()
    return out


def switches(build, run_dir, env, rounds):
    """Menu button to activity and Exit back, against the bare switch, the
    program's rounds and the bare switch's interleaved."""
    screen = ScreenPixels()
    xt = Input()
    pictures = {}
    times = {"bare there": [], "bare back": []}
    try:
        for k in range(rounds + 1):  # round 0 only learns the activities' pictures
            blocks = ["bare", "program"]
            if k % 2:
                blocks.reverse()
            for b in blocks:
                if b == "bare":
                    for there, back in bare_switches(build, screen, xt, 3):
                        if k:
                            times["bare there"].append(there)
                            times["bare back"].append(back)
                    continue
                order = sorted(ACTIVITIES, reverse=bool(k % 2))
                for i, r in program_switches(build, run_dir, env, screen, xt, order, pictures).items():
                    if not k:
                        continue
                    for what in ("first", "again"):
                        if r.get(what) is not None:
                            times.setdefault((i, what), []).append(r[what])
                    times.setdefault((i, "exit"), []).extend(r["exit"])
    finally:
        xt.done()
        screen.close()
    return times


def click_to_sound(build, run_dir, env, window, point, wave_name, rounds, clicks, press=False, answer_s=0.3):
    """A click (its release, or its press with `press`) at `point` (a
    function of the layout) in activity `window` to the first audible sample
    at the monitor, against the bare sink playing the same wave file;
    `answer_s` of silence means the window takes the next click.
    {"program": [ms], "bare": [ms]}, or a reason."""
    screen = ScreenPixels()
    xt = Input()
    monitor = harness.Monitor()
    times = {"program": [], "bare": []}
    try:
        where = harness.layout()
        wave = next((os.path.join(run_dir, f) for f in os.listdir(run_dir) if f.lower() == wave_name.lower()), None)
        if not wave:
            return "no %s in the run folder" % wave_name
        for k in range(rounds):
            for b in (["bare", "program"] if k % 2 else ["program", "bare"]):
                app = None
                if b == "bare":
                    p = start(mini_argv(build, "--sound", wave, *(["--press"] if press else [])), None, None)
                    if not harness.wait_window("minimal window", 20):
                        end(p)
                        return "the reference window did not appear"
                else:
                    app = Program(build, run_dir, env, screen)
                    p = app.proc
                    xt.click(*where.menu_button(window))
                    if not harness.wait_window(title(window), 20):
                        app.stop()
                        return "%s did not open" % ACTIVITIES[window]
                time.sleep(1.0)
                try:
                    for _ in range(clicks):
                        monitor.wait_silence(answer_s if app else 0.3, timeout=15)
                        t = xt.click(*point(where))[0 if press else 1]
                        i = monitor.first_sound(after=t - 0.005, timeout=3)
                        if i is not None:
                            times[b].append((monitor.arrival_of(i) - t) * 1000)
                finally:
                    if app:
                        app.stop()
                    else:
                        end(p)
                    time.sleep(0.3)
        return times
    finally:
        monitor.stop()
        xt.done()
        screen.close()


def letters_click_to_sound(build, run_dir, env, rounds, clicks):
    """A click on Letters' first picture: it speaks "A" (its answer ends a
    second after the word, when it takes the next click)."""
    def picture(where):
        return where.letters_picture(1)

    return click_to_sound(build, run_dir, env, LETTERS, picture, "A.wav", rounds, clicks, answer_s=1.3)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def idle_cpu(pid, seconds=3.0):
    """Per cent of one core the process takes over `seconds` of idling."""
    c0, t0 = cpu_seconds(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu_seconds(pid) - c0) / (time.monotonic() - t0)


def memory_and_idle(build, run_dir, env):
    """(resident MB after every window ten times, the minimal window's
    resident MB, {window: idle CPU %}), or a reason."""
    screen = ScreenPixels()
    xt = Input()
    app = Program(build, run_dir, env, screen)
    try:
        if not app.menu:
            return "the menu did not show"
        where = harness.layout()
        pid = app.proc.pid
        idle = {"menu": idle_cpu(pid)}
        for k in range(10):
            for i in sorted(ACTIVITIES):
                xt.click(*where.menu_button(i))
                if not harness.wait_window(title(i), 20):
                    return "%s did not open" % ACTIVITIES[i]
                if k == 0:
                    time.sleep(1.0)
                    idle[ACTIVITIES[i]] = idle_cpu(pid)
                else:
                    time.sleep(0.3)
                xt.click(*where.exit(i))
                if not harness.wait_window(harness.MENU_TITLE, 3):
                    xt.close(title(i))
                if not harness.wait_window(harness.MENU_TITLE, 10):
                    return "the menu did not come back from %s" % ACTIVITIES[i]
                time.sleep(0.3)
        time.sleep(1.0)
        rss = monkey.rss_mb(pid)
    finally:
        app.stop()
        xt.done()
        screen.close()
    mini = start(mini_argv(build), None, None)
    try:
        harness.wait_window("minimal window", 20)
        time.sleep(1.0)
        mini_rss = monkey.rss_mb(mini.pid)
    finally:
        end(mini)
    return rss, mini_rss, idle


def music_key_to_sound(build, run_dir, env, runs):
    """A press on the first Music key (a key acts on the press)."""
    return click_to_sound(build, run_dir, env, MUSIC, lambda where: where.music_key(0), "key00.wav", 2,
                          (runs + 1) // 2, press=True)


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
    harness.click(*harness.layout().menu_button(MUSIC))
    if not harness.wait_window(MUSIC_TITLE, 20):
        app.stop()
        return None, "Music did not appear"
    time.sleep(0.5)
    return app, None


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


def spread(xs):
    return "min %7.1f  med %7.1f  max %7.1f  (%d)" % (min(xs), med(xs), max(xs), len(xs)) if xs else "no runs"


def report(what, xs, ref, goal=None):
    """One figure: its spread, and its median as a ratio to the reference's."""
    line = "  %-40s %s" % (what, spread(xs))
    if xs and ref:
        ratio = med(xs) / med(ref)
        line += "   %.2fx" % ratio
        if goal:
            line += "  goal <= %.2fx: %s" % (goal, "met" if ratio <= goal else "NOT met")
    print(line)


def at_size(build, run_dir, runs, size, first):
    screen = Screen(*size)
    root = tempfile.mkdtemp(prefix="plinkett-bench-%dx%d-" % size)
    try:
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["XDG_DATA_HOME"] = os.path.join(root, "data")
        print("== Screen %dx%d" % size)
        times = startup(build, run_dir, env, runs)
        print("Start-up: exec to the window fully on the screen (ms)")
        if isinstance(times, str):
            print("  no measurement: %s" % times)
        else:
            report("minimal full-screen window", times["minimal"], None)
            report("menu, picture cache kept (warm)", times["menu warm"], times["minimal"], GOAL_WARM)
            report("menu, no picture cache (cold)", times["menu cold"], times["minimal"], GOAL_COLD)
        # The activities below find the pictures cached, as a user does.
        env["XDG_CACHE_HOME"] = os.path.join(root, "cache")

        sound = letters_click_to_sound(build, run_dir, env, 3, max(3, runs // 3))
        print("Click on a Letters picture (its release) to the first audible sample at the monitor (ms)")
        if isinstance(sound, str):
            print("  no measurement: %s" % sound)
        else:
            report("bare QAudioSink, the same wave file", sound["bare"], None)
            report("Letters", sound["program"], sound["bare"], GOAL_CLICK_SOUND)

        sw = switches(build, run_dir, env, max(2, runs // 4))
        print("Menu button (its release) to the activity fully on the screen, Exit to the menu (ms)")
        report("bare two-window switch", sw["bare there"], None)
        report("bare switch back", sw["bare back"], None)
        for i in sorted(ACTIVITIES):
            name = ACTIVITIES[i]
            report(name + ", first visit", sw.get((i, "first"), []), sw["bare there"], GOAL_OPEN)
            report(name + ", later visit", sw.get((i, "again"), []), sw["bare there"], GOAL_OPEN)
            if sw.get((i, "exit")):
                report(name + ", Exit back", sw[(i, "exit")], sw["bare back"], GOAL_EXIT)

        if first:
            mem = memory_and_idle(build, run_dir, env)
            print("Memory and idle CPU")
            if isinstance(mem, str):
                print("  no measurement: %s" % mem)
            else:
                rss, mini_rss, idle = mem
                print("  resident after every window ten times: %.1f MB (the minimal window: %.1f MB)"
                      % (rss, mini_rss))
                print("  idle CPU (per cent of a core): " + ", ".join("%s %.1f" % (w, c) for w, c in idle.items()))
            keys = music_key_to_sound(build, run_dir, env, max(runs, 10))
            print("Music key (its press) to the first audible sample at the monitor (ms)")
            if isinstance(keys, str):
                print("  no measurement: %s" % keys)
            else:
                report("bare QAudioSink, the same note", keys["bare"], None)
                report("Music", keys["program"], keys["bare"])
    finally:
        screen.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 11
    sizes = SIZES
    if os.environ.get("BENCH_SIZES"):
        sizes = [tuple(int(n) for n in s.split("x")) for s in os.environ["BENCH_SIZES"].split(",")]
    harness.common.BUILD_DIR = build
    root = tempfile.mkdtemp(prefix="plinkett-bench-")
    try:
        run_dir = os.path.join(root, "run")
        shutil.copytree(os.path.join(build, "run"), run_dir)
        for k, size in enumerate(sizes):
            at_size(build, run_dir, runs, size, k == 0)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    if os.environ.get("BENCH_SCREEN_ONLY"):
        return

    print("== The test servers' screen")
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
