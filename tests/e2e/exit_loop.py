"""The program's whole exit, over and over: start, let the menu come up (and
its opening sound start), end it by the Exit button or by SIGTERM in turn, and
check that it ended with code 0, saved complete settings and said nothing of a
crash (no assertion in the sound library, no sanitizer report). Not a test
with a time limit: a loop for scripts/bench.sh and, a few rounds, for the
sanitizer build in scripts/test.sh.

    python3 exit_loop.py BUILD_DIR [--runs N] [--program PATH] [--keep DIR]

--program runs another build of the program (the sanitizer build finds its
shipped folder through a link to BUILD_DIR/run). A failed round leaves the
program's output and a screenshot of the moment in --keep (default
BUILD_DIR/exit_loop_failures). Exit status 1 if any round failed."""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

BAD = ("Assertion", "AddressSanitizer", "runtime error", "Segmentation", "Aborted", "LeakSanitizer")


def keep_evidence(app, keep, k, why):
    """The failed round's screen and the program's whole output, for finding the cause."""
    os.makedirs(keep, exist_ok=True)
    base = os.path.join(keep, "round%d" % (k + 1))
    harness.screenshot(base + ".png")
    extra = []
    # The windows the X server has, and where each of the program's threads is.
    commands = [["xwininfo", "-root", "-tree"]]
    if app.running() and shutil.which("gdb"):
        commands.append(["gdb", "-p", str(app.proc.pid), "-batch", "-ex", "thread apply all bt"])
    for argv in commands:
        if shutil.which(argv[0]):
            try:
                r = subprocess.run(argv, capture_output=True, text=True, timeout=60)
                extra.append("$ %s\n%s%s" % (" ".join(argv), r.stdout, r.stderr))
            except subprocess.TimeoutExpired:
                extra.append("$ %s: timed out" % " ".join(argv))
    with open(base + ".log", "w") as f:
        f.write("%s\n\n%s\n\n%s\n" % (why, app.transcript(), "\n".join(extra)))
    return base


def one_round(root, k, program, keep):
    app = harness.Plinkett(os.path.join(root, "r%d" % k), program=program)
    try:
        why = checked_round(app, k)
        if why:
            why += " (kept in %s.*)" % keep_evidence(app, keep, k, why)
        return why
    finally:
        app.stop(5)


def checked_round(app, k):
    """None, or what went wrong in round k."""
    if not harness.wait_window(harness.MENU_TITLE, 60):
        if not app.running():
            return "the program ended before its menu appeared (exit code %s)" % app.proc.poll()
        return "the menu did not appear"
    time.sleep(0.2 + 0.1 * (k % 5))  # ends at different moments of the opening sound
    if os.path.exists(app.settings_path):
        os.remove(app.settings_path)
    if k % 2:
        app.signal(signal.SIGTERM)
    else:
        harness.click(*harness.layout().menu_exit())
    rc = app.wait_exit(60)
    if rc != 0:
        return "exit code %s" % rc
    if not harness.wait_window_gone(harness.MENU_TITLE, 10):
        return "the menu stayed"
    for t in app._threads:
        t.join(5)
    err = "\n".join(app.lines("err"))
    bad = [w for w in BAD if w in err]
    if bad:
        return "stderr tells of %s:\n%s" % (", ".join(bad), err[-3000:])
    if not os.path.exists(app.settings_path):
        return "no settings written"
    with open(app.settings_path, "rb") as f:
        if f.read().count(b"\r\n") != 17:
            return "settings incomplete"
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--runs", type=int, default=300)
    ap.add_argument("--program", default=None)
    ap.add_argument("--keep", default=None)
    args = ap.parse_args()
    harness.setup([sys.argv[0], args.build])
    program = os.path.abspath(args.program) if args.program else None
    keep = os.path.abspath(args.keep or os.path.join(args.build, "exit_loop_failures"))
    failures = 0
    started = time.monotonic()
    for k in range(args.runs):
        root = tempfile.mkdtemp(prefix="plinkett-exit-")
        try:
            why = one_round(root, k, program, keep)
        finally:
            shutil.rmtree(root, ignore_errors=True)
        if why:
            failures += 1
            print("round %d: %s" % (k + 1, why), flush=True)
    took = time.monotonic() - started
    print("exit loop: %d rounds, %d failed (%.1f s a round)" % (args.runs, failures, took / max(1, args.runs)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
