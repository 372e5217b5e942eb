#!/usr/bin/python3
"""Waits, up to 30 s, until an application of the name given is on the
accessibility bus; fails if none comes.

usage: on_the_bus.py NAME
"""
import sys
import time

import pyatspi

end = time.time() + 30
while time.time() < end:
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == sys.argv[1]:
            sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
