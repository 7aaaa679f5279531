"""The adult's windows under a real window manager (openbox, started by the
test on the test screen): a dialog is transient for the window that opened
it, modal to it and offers no minimise; a click on the part of Options that
the sound editor leaves visible never brings Options over the editor; help and
message boxes stay over the window that asked for them."""

import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from test_doodle import answer, click  # noqa: E402

EDITOR = "Plinkett Sound Editor"
DOODLE = 8


def prop(window, name):
    """The value of a window property as xprop prints it ("" when unset)."""
    which = ["-root"] if window == "root" else ["-id", str(window)]
    out = subprocess.run(["xprop"] + which + [name], capture_output=True, text=True, timeout=10).stdout
    # "NAME(TYPE) = value", or "NAME(TYPE): window id # 0x..." for a window.
    m = re.match(r"^[^(:= ]+(\([^)]*\))?(:| =)\s*(.*)$", out.strip(), re.S)
    return m.group(3).strip() if m and "not found" not in m.group(3) else ""


def transient_for(window):
    value = prop(window, "WM_TRANSIENT_FOR")
    # "window id # 0x400005"
    return int(value.split("#")[-1].strip(), 16) if value else None


def stacking():
    """Client windows from bottom to top, as the window manager stacks them."""
    value = prop("root", "_NET_CLIENT_LIST_STACKING").replace("window id #", "")
    return [int(v.strip(), 16) for v in value.split(",") if v.strip()]


def origin(window):
    """(left, top, width, height) of a window's client area on the screen (a
    window manager's frame around it left out)."""
    out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True, timeout=10).stdout
    field = lambda name: int(re.search(r"%s:\s*(-?\d+)" % name, out).group(1))
    return field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")


class WindowManager(harness.TestCase):
    def setUp(self):
        super().setUp()
        if not shutil.which("openbox") or not shutil.which("xprop"):
            print("\nSKIPPED (no window manager test): openbox or xprop missing (scripts/deps.sh test installs them)",
                  file=sys.stderr, flush=True)
            self.skipTest("openbox or xprop missing")
        self.wm = self.window_manager()

    def assert_owned(self, window, owner, what):
        self.assertEqual(transient_for(window), owner, "%s is not transient for its owner" % what)
        allowed = prop(window, "_NET_WM_ALLOWED_ACTIONS")
        self.assertIn("_NET_WM_ACTION_CLOSE", allowed, what)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE", allowed, "%s can be maximised" % what)
        # Asked of the window manager: no minimise or maximise function or
        # button (flags, functions, decorations: bits 8, 16 and 32, 64).
        hints = [int(v, 16) for v in prop(window, "_MOTIF_WM_HINTS").split(",")]
        self.assertTrue(hints[0] & 1 and hints[0] & 2, "%s asks nothing of the window manager" % what)
        self.assertFalse(hints[1] & (8 | 16), "%s offers minimise or maximise" % what)
        self.assertFalse(hints[2] & (32 | 64), "%s has a minimise or maximise button" % what)

    def assert_minimise_comes_back(self, window, what):
        # Openbox keeps minimise in its window menu whatever the window asks.
        harness.xdo("windowminimize", window)
        viewable = lambda: "IsViewable" in subprocess.run(["xwininfo", "-id", str(window)], capture_output=True,
                                                          text=True, timeout=10).stdout
        time.sleep(0.5)
        self.assertTrue(harness.wait_for(viewable, 5, 0.1), "%s stayed minimised" % what)

    def test_options_and_the_sound_editor_stay_over_their_owners(self):
        self.plinkett()
        menu = int(harness.find_windows(harness.MENU_TITLE)[0])
        harness.click(*harness.layout().menu_options())
        self.assertTrue(harness.wait_window(harness.OPTIONS_TITLE, 10), "the Options window did not open")
        options = int(harness.find_windows(harness.OPTIONS_TITLE)[0])
        self.assertIn("_NET_WM_STATE_MODAL", prop(options, "_NET_WM_STATE"))
        self.assert_owned(options, menu, "Options")
        ox, oy, ow, oh = origin(options)
        harness.click(*harness.layout().options("cmdSound", origin=(ox, oy)))
        self.assertTrue(harness.wait_window(EDITOR, 10), "the sound editor did not open")
        editor = int(harness.find_windows(EDITOR)[0])
        self.assert_owned(editor, options, "the sound editor")
        ex, ey, ew, eh = origin(editor)
        # A click on a corner of Options that the editor leaves uncovered.
        corner = (ox + 8, oy + 8)
        self.assertFalse(ex <= corner[0] < ex + ew and ey <= corner[1] < ey + eh)
        for _ in range(3):
            click(*corner)
            time.sleep(0.3)
        order = stacking()
        self.assertGreater(order.index(editor), order.index(options), "the editor went behind Options")
        self.assertTrue(harness.find_windows(EDITOR), "the editor is hidden")
        self.assert_minimise_comes_back(editor, "the sound editor")
        self.assertTrue(harness.find_windows(harness.OPTIONS_TITLE), "Options is hidden")
        # Help from the editor is over the editor.
        harness.press_key_in(str(editor), "F1")
        self.assertTrue(harness.wait_window("Plinkett Help", 10), "F1 opened no help")
        help_window = int(harness.find_windows("Plinkett Help")[0])
        self.assertEqual(transient_for(help_window), editor, "the help is not transient for the editor")
        hx, hy, hw, hh = origin(help_window)
        self.assertGreater(hw, ew, "the help is no wider than the small editor")
        order = stacking()
        self.assertGreater(order.index(help_window), order.index(editor))

    def test_a_message_box_is_transient_for_the_window_that_shows_it(self):
        self.plinkett()
        where = harness.layout()
        harness.click(*where.menu_button(DOODLE))
        self.assertTrue(harness.wait_window("Plinkett - Doodle", 20), "Doodle did not appear")
        doodle = int(harness.find_windows("Plinkett - Doodle")[0])
        time.sleep(0.5)
        click(*where.doodle_back_swatch(7))  # a back colour first: the panel goes
        time.sleep(0.3)
        click(*where.doodle_button("print"))
        self.assertTrue(harness.wait_window("Print Doodle", 10), "the printer question did not come")
        box = int(harness.find_windows("Print Doodle")[0])
        self.assert_owned(box, doodle, "the message box")
        self.assertTrue(answer("Print Doodle", "Escape"), "the question did not go")


if __name__ == "__main__":
    harness.main()
