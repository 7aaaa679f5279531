"""What every part of the harness shares: the program's names, the build
folder the tests run against, and waiting."""

import os
import re
import time

MENU_TITLE = "Plinkett, Version 4.0"
OPTIONS_TITLE = "Plinkett - Options"
SETTINGS_FILE = "plinkett4.ini"

# Set by setup() from the command line.
BUILD_DIR = None

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def menu_tips():
    """The menu's buttons in their order, by their tips' captions, read from
    the one table the program registers them in."""
    with open(os.path.join(SOURCE_DIR, "src", "activities", "register.cpp"), encoding="utf-8") as f:
        return re.findall(r'addMenuButton\(\s*\{"([^"]+)"', f.read())


MENU_BUTTONS = len(menu_tips())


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



def find_file(folder, name):
    """The path of `name` in `folder`, whatever its case, or None."""
    if not os.path.isdir(folder):
        return None
    return next((os.path.join(folder, f) for f in os.listdir(folder) if f.lower() == name.lower()), None)

