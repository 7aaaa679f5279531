"""A child's drawing on the Doodle board with real input, printed through a
real CUPS: the test starts its own scheduler (its own folder and a free
loopback port, so a CUPS of the machine's user is never touched; a normal user
can run it) with a PDF printer as the default queue, whose device is a file of
the test's folder, prints on A4 and on Letter, and reads the PDF that comes
out. Where no scheduler can start, the tests say so and are skipped."""

import math
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

DOODLE = 8
TITLE = "Plinkett - Doodle"
# A PDF printer's description (cups-filters): the job reaches the device as a
# PDF inside a printer-language wrapper.
PPD = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"


def program(name):
    """The full path of a CUPS program: the scheduler and the queue tools live
    in sbin, which a normal user's PATH leaves out."""
    return shutil.which(name, path=os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"]))


CUPSD = program("cupsd")

BLUE = (0, 0, 255)
WHITE = (255, 255, 255)


# ---------------------------------------------------------------- pictures

def read_ppm(path):
    """(width, height, rgb bytes) of a binary PPM file."""
    with open(path, "rb") as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b"P6" and fields[3] == b"255", fields
    w, h = int(fields[1]), int(fields[2])
    return w, h, data[pos + 1:pos + 1 + 3 * w * h]


class Image:
    def __init__(self, path):
        self.w, self.h, self.rgb = read_ppm(path)

    def pixel(self, x, y):
        i = 3 * (y * self.w + x)
        return tuple(self.rgb[i:i + 3])

    def bounds(self, test, area=None):
        """The smallest (left, top, right, bottom) holding every pixel for which test(r, g, b) holds."""
        x0, y0, x1, y1 = area or (0, 0, self.w, self.h)
        left = top = None
        right = bottom = -1
        for y in range(y0, y1):
            row = self.rgb[3 * (y * self.w + x0):3 * (y * self.w + x1)]
            for x in range(x1 - x0):
                if test(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                    xx = x0 + x
                    left = xx if left is None else min(left, xx)
                    right = max(right, xx)
                    top = y if top is None else top
                    bottom = y
        return None if left is None else (left, top, right, bottom)


def blue(r, g, b):
    return b > 160 and r < 110 and g < 110


def dark(r, g, b):
    return r < 90 and g < 90 and b < 90


# Printed ink of black or grey (the outline, the heading) but not the blue of
# the circle, by the blue channel alone, for counting a whole row at once.
NOT_INK = bytes(range(170, 256))


def ink_in(channel_bytes):
    return len(channel_bytes.translate(None, NOT_INK))


def screen_image(root, name):
    path = os.path.join(root, name + ".ppm")
    subprocess.run(["import", "-window", "root", "-depth", "8", path], check=True, capture_output=True, timeout=30)
    return Image(path)


# ---------------------------------------------------------------- the scheduler

class PrivateCups:
    """A cupsd of its own: configuration, spool and logs in a temporary folder,
    listening only on a free port of the loopback interface (printer drivers
    are fetched by the printer's URI, which a socket path has none of).
    Clients reach it through CUPS_SERVER."""

    def __init__(self, queue=True):
        # The filters and the backend run as the scheduler's own user (lp
        # under root, else the user who started it), who must reach the spool
        # and write the printed file.
        self.dir = tempfile.mkdtemp(prefix="plinkett-cups-")
        for d in ("spool", "cache", "state", "log", "tmp", "out"):
            os.makedirs(os.path.join(self.dir, d))
        os.chmod(self.dir, 0o755)
        for d in ("tmp", "out"):
            os.chmod(os.path.join(self.dir, d), 0o1777)
        self.jobs = 0
        self.proc = None
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        self.server = "127.0.0.1:%d" % port
        with open(os.path.join(self.dir, "cupsd.conf"), "w") as f:
            f.write("Listen %s\nServerName 127.0.0.1\nLogLevel info\nWebInterface No\nBrowsing No\n"
                    "DefaultShared No\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n" % self.server)
        with open(os.path.join(self.dir, "cups-files.conf"), "w") as f:
            f.write("ServerRoot {d}\nRequestRoot {d}/spool\nCacheDir {d}/cache\nStateDir {d}/state\n"
                    "TempDir {d}/tmp\nErrorLog {d}/log/error_log\nAccessLog {d}/log/access_log\n"
                    "PageLog {d}/log/page_log\nPrintcap {d}/printcap\nSystemGroup root\nFileDevice Yes\n"
                    .format(d=self.dir))
        self.env = dict(os.environ, CUPS_SERVER=self.server)
        try:
            self.proc = harness.Process([CUPSD, "-f", "-c", os.path.join(self.dir, "cupsd.conf"),
                                         "-s", os.path.join(self.dir, "cups-files.conf")])
            if not harness.wait_for(lambda: self.run(["lpstat", "-r"]).returncode == 0, 10, 0.1):
                raise CupsUnavailable("the private cupsd did not start:\n%s\n%s"
                                      % ("\n".join(self.proc.lines("err")), self.log()))
            if queue:
                self.lpadmin("-p", "PDF", "-E", "-v", self.next_file(), "-P", PPD)
                self.lpadmin("-d", "PDF")
        except BaseException:
            # Whatever failed, nothing of it stays running.
            self.stop()
            raise

    def next_file(self):
        """The device for the next job: a file of its own in the test's folder."""
        self.jobs += 1
        self.out = os.path.join(self.dir, "out", "job%d.prn" % self.jobs)
        return "file://" + self.out

    def run(self, argv):
        return subprocess.run([program(argv[0]) or argv[0]] + argv[1:], env=self.env, capture_output=True,
                              text=True, timeout=30)

    def lpadmin(self, *args):
        r = self.run(["lpadmin"] + list(args))
        if r.returncode != 0:
            raise RuntimeError("lpadmin %s: %s" % (" ".join(args), r.stderr))

    def completed_jobs(self):
        """Ids of the completed jobs."""
        out = self.run(["lpstat", "-W", "completed", "-o"]).stdout
        return [int(line.split()[0].rsplit("-", 1)[1]) for line in out.splitlines() if line.strip()]

    def pending(self):
        return self.run(["lpstat", "-o"]).stdout.strip()

    def log(self):
        try:
            with open(os.path.join(self.dir, "log", "error_log"), errors="replace") as f:
                return f.read()[-4000:]
        except OSError:
            return "(no error log)"

    def stop(self):
        if self.proc:
            self.proc.stop()
            self.proc = None
        shutil.rmtree(self.dir, ignore_errors=True)


class CupsUnavailable(RuntimeError):
    """No scheduler could be started here: the printing tests cannot run."""


def pdf_of(job_file, path):
    """Writes the PDF inside a printed job (its printer-language wrapper taken off) to `path`."""
    with open(job_file, "rb") as f:
        data = f.read()
    start, end = data.find(b"%PDF-"), data.rfind(b"%%EOF")
    assert start >= 0 and end > start, "no PDF in the printed job (%d bytes)" % len(data)
    with open(path, "wb") as f:
        f.write(data[start:end + 5] + b"\n")
    return path


def click(x, y):
    """A real left click; unlike harness.click it also works where the pointer already is."""
    harness.xdo("mousemove", int(x), int(y))
    time.sleep(0.05)
    harness.xdo("click", 1)


def answer(title, key="Return"):
    """Waits for the message box `title` and answers it with a key."""
    ids = harness.wait_window(title, 20)
    if not ids:
        return False
    # There is no window manager to give the box the keyboard.
    harness.xdo("windowfocus", "--sync", ids[0])
    harness.xdo("key", "--clearmodifiers", key)
    return harness.wait_window_gone(title, 10)


class Doodle(harness.TestCase):
    def setUp(self):
        super().setUp()
        if not CUPSD or not os.path.exists(PPD) or not shutil.which("pdftoppm"):
            self.skip_loudly("cupsd, cups-filters or poppler-utils missing (scripts/deps.sh test installs them)")
        self._cups = []

    def tearDown(self):
        super().tearDown()
        for c in self._cups:
            c.stop()

    def skip_loudly(self, why):
        print("\nSKIPPED (printing is not tested): " + why, file=sys.stderr, flush=True)
        self.skipTest(why)

    def cups(self, queue=True):
        try:
            c = PrivateCups(queue)
        except CupsUnavailable as e:
            self.skip_loudly(str(e))
        self._cups.append(c)
        return c

    def open_doodle(self, cups=None):
        app = self.plinkett(extra_env={"CUPS_SERVER": cups.server} if cups else None)
        where = harness.layout()
        harness.click(*where.menu_button(DOODLE))
        self.assertTrue(harness.wait_window(TITLE, 20), "Doodle did not appear")
        time.sleep(0.5)
        # White back colour: the panel goes, the board is cleared.
        click(*where.doodle_back_swatch(7))
        time.sleep(0.3)
        return app, where

    def draw_circle(self, cx, cy, r, button=1):
        harness.xdo("mousemove", "--sync", cx + r, cy)
        harness.xdo("mousedown", button)
        for k in range(1, 97):
            a = 2 * math.pi * k / 96
            harness.xdo("mousemove", int(round(cx + r * math.cos(a))), int(round(cy + r * math.sin(a))))
        harness.xdo("mouseup", button)

    def print_page(self, cups, where):
        """Prints the board; returns the path of the job's PDF."""
        before = set(cups.completed_jobs())
        cups.lpadmin("-p", "PDF", "-v", cups.next_file())
        click(*where.doodle_button("print"))
        self.assertTrue(answer("Print Doodle"), "the printer question did not come or go")
        done = harness.wait_for(lambda: set(cups.completed_jobs()) - before, 60, 0.2)
        self.assertTrue(done, "no job completed; pending: %s\n%s" % (cups.pending(), cups.log()))
        self.assertTrue(os.path.exists(cups.out), "the job left no file")
        return pdf_of(cups.out, os.path.join(self.root, "job.pdf"))

    def check_page(self, path, board_w, board_h, paper):
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, timeout=30).stdout
        self.assertRegex(info, r"Pages:\s+1\n", info)
        size = [l for l in info.splitlines() if l.startswith("Page size:")][0]
        self.assertIn(paper, size.lower())
        out = os.path.join(self.root, "page")
        subprocess.run(["pdftoppm", "-r", "150", "-singlefile", path, out], check=True, timeout=60)
        page = Image(out + ".ppm")
        w = page.w
        blue_of_row = [page.rgb[3 * w * y + 2:3 * w * (y + 1):3] for y in range(page.h)]
        # The board's outline: its top and bottom edges are the rows with the
        # longest runs of ink, its sides the columns between them.
        rows = [y for y in range(page.h) if ink_in(blue_of_row[y]) > w // 4]
        self.assertTrue(rows, "no outline on the page")
        top, bottom = rows[0], rows[-1]
        inside = bottom - top
        cols = [x for x in range(w) if ink_in(bytes(blue_of_row[y][x] for y in range(top, bottom + 1, 3))) > inside // 6]
        left, right = cols[0], cols[-1]
        printed = (right - left) / (bottom - top)
        self.assertAlmostEqual(printed / (board_w / board_h), 1, delta=0.01,
                               msg="outline %s on a %dx%d board" % ((left, top, right, bottom), board_w, board_h))
        # The heading: dark print above the outline.
        self.assertTrue(any(ink_in(blue_of_row[y]) for y in range(top - 5)), "no heading above the picture")
        # The circle is round.
        c = page.bounds(blue, (left + 3, top + 3, right - 2, bottom - 2))
        self.assertTrue(c, "no circle in the picture")
        cw, ch = c[2] - c[0], c[3] - c[1]
        self.assertAlmostEqual(cw / ch, 1, delta=0.02, msg="the circle printed %dx%d" % (cw, ch))

    def test_a_drawing_prints_as_drawn_on_a4_and_letter(self):
        cups = self.cups()
        for paper in ("A4", "Letter"):
            with self.subTest(paper=paper):
                # The program takes the printer's paper when it starts.
                cups.lpadmin("-p", "PDF", "-o", "PageSize=" + paper)
                app, where = self.open_doodle(cups)
                bx, by, bw, bh = where.doodle_board()
                cx, cy, r = bx + bw // 2, by + bh // 2, bh // 4
                self.draw_circle(cx, cy, r)
                if paper == "A4":
                    # The right and middle buttons do not draw.
                    self.draw_circle(bx + 80, by + 80, 40, button=3)
                    self.draw_circle(bx + 80, by + bh - 80, 40, button=2)
                    time.sleep(0.3)
                    screen = screen_image(self.root, "screen")
                    self.assertEqual(screen.pixel(cx + r, cy), BLUE, "the left-button circle is not on the board")
                    self.assertIsNone(screen.bounds(blue, (bx, by, bx + 130, by + 130)), "the right button drew")
                    self.assertIsNone(screen.bounds(blue, (bx, by + bh - 130, bx + 130, by + bh)),
                                      "the middle button drew")
                self.check_page(self.print_page(cups, where), bw, bh, paper.lower())
                self.assertTrue(app.running())
                app.stop()

    def test_when_nothing_can_be_printed_the_parent_is_told_and_the_drawing_stays(self):
        for case in ("no printer", "the queue refuses jobs"):
            with self.subTest(case=case):
                cups = self.cups(queue=case != "no printer")
                if case == "the queue refuses jobs":
                    r = cups.run(["cupsreject", "PDF"])
                    self.assertEqual(r.returncode, 0, r.stderr)
                app, where = self.open_doodle(cups)
                bx, by, bw, bh = where.doodle_board()
                cx, cy, r = bx + bw // 2, by + bh // 2, bh // 4
                self.draw_circle(cx, cy, r)
                time.sleep(0.3)
                before = screen_image(self.root, "before")
                click(*where.doodle_button("print"))
                self.assertTrue(answer("Print Doodle"), "the printer question did not come or go")
                self.assertTrue(answer("Error Printing Doodle"), "no message that nothing could be printed")
                time.sleep(0.3)
                after = screen_image(self.root, "after")
                self.assertEqual(after.rgb, before.rgb, "the board changed")
                self.assertTrue(app.running())
                self.assertEqual(cups.run(["lpstat", "-W", "all", "-o"]).stdout.strip(), "", "a job was made")
                app.stop()

    def test_keys_speak_once_and_a_burst_of_clicks_with_every_button_is_harmless(self):
        app, where = self.open_doodle()
        start = len(app.sounds())
        harness.xdo("type", "--delay", "80", "a7+")
        self.assertTrue(app.wait_sound(r"play n7\.wav wait", start=start, timeout=15), app.sounds()[start:])
        time.sleep(1)
        self.assertEqual([x for x in app.sounds()[start:] if x.startswith("play")],
                         ["play A.wav wait", "play n7.wav wait"])
        # A held key types and speaks once.
        start = len(app.sounds())
        harness.xdo("keydown", "b")
        time.sleep(1.5)
        harness.xdo("keyup", "b")
        time.sleep(1.5)
        self.assertEqual([x for x in app.sounds()[start:] if x.startswith("play")], ["play B.wav wait"])

        # Every control, fast, with each button; Save comes before Open, so
        # Open finds a drawing and no message box is left up.
        controls = [where.doodle_line_swatch(i) for i in range(8)] + [where.doodle_spin(True), where.doodle_spin(False)]
        controls += [where.doodle_button("save"), where.doodle_button("open"), where.doodle_button("erase"),
                     where.doodle_back_swatch(3)]
        for button in (1, 3, 2):
            for x, y in controls:
                harness.xdo("mousemove", int(x), int(y), "click", button)
        time.sleep(1.5)
        self.assertTrue(app.running(), "the program ended")
        for title in ("Error Opening Doodle", "Error Saving Doodle", "Print Doodle"):
            self.assertFalse(harness.find_windows(title), "%s is up" % title)
        self.assertTrue(harness.find_windows(TITLE))
        saved = [d for d in (app.user_dir, os.path.join(os.environ.get("XDG_DATA_HOME", "/nonexistent"), "plinkett"))
                 if os.path.exists(os.path.join(d, "doodle.bmp"))]
        self.assertTrue(saved, "Save wrote no doodle.bmp")
        with open(os.path.join(saved[0], "doodle.ini"), "rb") as f:
            self.assertRegex(f.read(), rb"^[0-7]\r\n$")
        click(*where.doodle_button("exit"))
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 20), "the menu did not come back")

    def test_a_stroke_that_starts_on_the_second_press_of_a_double_click_draws(self):
        app, where = self.open_doodle()
        bx, by, bw, bh = where.doodle_board()
        x, y = bx + bw // 4, by + bh // 2
        harness.xdo("mousemove", "--sync", x, y)
        # A tap, then at once a press at the same spot that drags: the window
        # system makes the second press a double click.
        harness.xdo("click", 1)
        harness.xdo("mousedown", 1)
        for k in range(1, 31):
            harness.xdo("mousemove", x + 10 * k, y)
        harness.xdo("mouseup", 1)
        time.sleep(0.3)
        screen = screen_image(self.root, "screen")
        drawn = screen.bounds(blue, (bx, y - 10, bx + bw, y + 10))
        self.assertIsNotNone(drawn, "the stroke drew nothing")
        self.assertGreaterEqual(drawn[2] - drawn[0], 280, drawn)
        self.assertTrue(app.running())


if __name__ == "__main__":
    harness.main()
