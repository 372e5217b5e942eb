#!/usr/bin/python3
"""Writes every change of an accessible name or value that reaches the
accessibility bus, as a screen reader hears of it, one line each to OUTFILE:
the time it arrived, the role of the object that changed, its name then, and
which changed ("name" or "value"; Orca reads out a focused object whose value
changes), and each object that gets the focus ("focus": Orca reads it out). Its first line, "listening", says it hears them; it runs until it is
stopped.

usage: announcements.py OUTFILE
"""
import sys
import time

import pyatspi

out = open(sys.argv[1], "w", buffering=1)


def heard(event):
    when = time.time()
    if event.type.startswith("object:state-changed:focused"):
        if not event.detail1:
            return
        kind = "focus"
    else:
        kind = "value" if event.type.endswith("accessible-value") else "name"
    try:
        role, name = event.source.getRoleName(), event.source.name
    except Exception:
        role, name = "gone", ""
    out.write("%.3f\t%s\t%s\t%s\n" % (when, role, name.replace("\n", " "), kind))


pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name",
                                       "object:property-change:accessible-value",
                                       "object:state-changed:focused")
out.write("listening\n")
pyatspi.Registry.start()
