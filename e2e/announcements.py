#!/usr/bin/python3
"""Writes every change of an accessible name that reaches the accessibility
bus, as a screen reader hears of it, one line each to OUTFILE: the time it
arrived, the role of the object that changed, its new name. Its first line,
"listening", says it hears them; it runs until it is stopped.

usage: announcements.py OUTFILE
"""
import sys
import time

import pyatspi

out = open(sys.argv[1], "w", buffering=1)


def heard(event):
    when = time.time()
    try:
        role, name = event.source.getRoleName(), event.source.name
    except Exception:
        role, name = "gone", ""
    out.write("%.3f\t%s\t%s\n" % (when, role, name.replace("\n", " ")))


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
out.write("listening\n")
pyatspi.Registry.start()
