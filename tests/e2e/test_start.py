"""A start on a display that does not take the program's connection: one
that the X server resets now and then is tried again and the menu comes up;
one that is not there at all is said so, and the program ends without a
crash."""

import os
import signal
import socket
import sys
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


class FlakyDisplay:
    """A display of its own number in front of the test screen: the first
    connection is reset at once (as the X server now and then does with a
    new client), every later one is passed through to the real display.
    Bytes only: the client is asked not to pass shared memory (which goes as
    file descriptors beside the bytes)."""

    ENV = {"QT_XCB_NO_MITSHM": "1"}

    def __init__(self, resets=1):
        self.resets = resets
        real = os.environ["DISPLAY"].lstrip(":").split(".")[0]
        self.real = "\0/tmp/.X11-unix/X" + real
        self.listener = None
        for n in range(190, 250):
            s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                s.bind("\0/tmp/.X11-unix/X%d" % n)
            except OSError:
                s.close()
                continue
            if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
                s.close()
                continue
            self.listener, self.display = s, ":%d" % n
            break
        if not self.listener:
            raise OSError("no free display number")
        self.listener.listen(16)
        self.accepted = 0
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            self.accepted += 1
            if self.accepted <= self.resets:
                client.close()
                continue
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            try:
                server.connect(self.real)
            except OSError:
                # The real display refused it: the client sees a reset, as from the display itself.
                client.close()
                server.close()
                continue
            for a, b in ((client, server), (server, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(a, b):
        try:
            while True:
                data = a.recv(65536)
                if not data:
                    break
                b.sendall(data)
        except OSError:
            pass
        for s in (a, b):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def close(self):
        self.listener.close()


class Start(harness.TestCase):
    def test_a_connection_the_display_resets_is_tried_again(self):
        flaky = FlakyDisplay(resets=2)
        self.addCleanup(flaky.close)
        app = self.plinkett(extra_env=dict(flaky.ENV, DISPLAY=flaky.display), wait=False)
        self.assertTrue(harness.wait_window(harness.MENU_TITLE, 30), "the menu did not appear: %s" % app.transcript())
        self.assertGreaterEqual(flaky.accepted, 3)
        app.signal(signal.SIGTERM)
        self.assertEqual(app.wait_exit(20), 0, app.transcript())

    def test_without_a_display_the_program_says_why_and_ends(self):
        flaky = FlakyDisplay(resets=1000)
        self.addCleanup(flaky.close)
        app = self.plinkett(extra_env=dict(flaky.ENV, DISPLAY=flaky.display), wait=False)
        self.assertEqual(app.wait_exit(30), 1, app.transcript())
        self.assertTrue(any("could not show its window" in l for _, l in app.err), app.transcript())


if __name__ == "__main__":
    harness.main()
