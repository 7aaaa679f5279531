"""Drives the built program the way a child would: real input on a real (virtual)
screen, and the sound that actually reaches the speakers.

scripts/test.sh starts the servers this needs: an Xvfb screen (DISPLAY) and a
private PulseAudio whose default output is a null sink (PLINKETT_TEST_SINK);
its monitor carries everything the program plays. Each test file is a script
run as `python3 test_x.py BUILD_DIR`; harness.main() runs its unittest cases.

The parts: common (names, the build folder, waiting), xscreen (the X screen
and its input), layouts (where the windows put their controls, read from the
program), processes (started programs and their output), sound (the
speakers' monitor and the test tone) and testbase (the test base). Everything
a test uses is here under one name. On a failure the screen and the programs'
output are kept in BUILD_DIR/e2e-failures/ for debugging.
"""

from . import common
from .common import (MENU_BUTTONS, MENU_TITLE, OPTIONS_TITLE, SETTINGS_FILE, SOURCE_DIR, find_file, menu_tips, now,
                     wait_for)
from .layouts import MENU, OPTIONS, PEEK_EDITOR, SOUND_EDITOR, Layout, MissingControl, activity, layout
from .processes import SOUND_LINE, Plinkett, Process, settings_line
from .sound import TONE_HZ, Monitor, loud_seconds, pitch, tone_player
from .testbase import TestCase, leave_editor_and_options, main, setup
from .xscreen import (XTest, click, distinct_colours, find_windows, press_key_in, screen_size, screenshot,
                      wait_window, wait_window_gone, xdo)

__all__ = [
    "common", "MENU_BUTTONS", "MENU_TITLE", "OPTIONS_TITLE", "SETTINGS_FILE", "SOURCE_DIR", "find_file", "menu_tips",
    "now", "wait_for", "MENU", "OPTIONS", "PEEK_EDITOR", "SOUND_EDITOR", "Layout", "MissingControl", "activity",
    "layout", "SOUND_LINE", "Plinkett", "Process", "settings_line", "TONE_HZ", "Monitor", "loud_seconds", "pitch",
    "tone_player", "TestCase", "leave_editor_and_options", "main", "setup", "XTest", "click", "distinct_colours",
    "find_windows", "press_key_in", "screen_size", "screenshot", "wait_window", "wait_window_gone", "xdo",
]


def __getattr__(name):
    # The build folder is set by setup() once the command line is read.
    if name == "BUILD_DIR":
        return common.BUILD_DIR
    raise AttributeError("module 'harness' has no attribute %r" % name)
