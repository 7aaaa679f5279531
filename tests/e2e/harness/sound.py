"""What reaches the speakers (the test sink's monitor) and the test tone
the test microphone hears."""

import array
import bisect
import math
import os
import subprocess
import sys
import threading
import time

from .common import now, wait_for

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
