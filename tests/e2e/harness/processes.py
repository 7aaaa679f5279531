"""Started programs with their output collected as it arrives, and the
program as a user starts it."""

import os
import re
import signal
import subprocess
import threading

from . import common
from .common import SETTINGS_FILE, now, wait_for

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
            with open(os.path.join(common.BUILD_DIR, "run", SETTINGS_FILE), "rb") as f:
                lines = f.read().decode("latin-1").split("\r\n")[:-1]
            with open(self.settings_path, "wb") as f:
                f.write("".join(l + "\r\n" for l in settings(lines)).encode("latin-1"))
        env = dict(os.environ)
        env["QT_LOGGING_RULES"] = "plinkett.sound.debug=true"
        env["XDG_DATA_HOME"] = self.data_home
        env.pop("QT_QPA_PLATFORM", None)
        env.update(extra_env or {})
        super().__init__([program or os.path.join(common.BUILD_DIR, "plinkett")], cwd=self.cwd, env=env,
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
