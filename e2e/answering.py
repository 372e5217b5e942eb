#!/usr/bin/python3
"""While the program copies, it answers the accessibility bus: waits (up to
60 s) for its busy window "Busy copying pictures...", then asks the program
for its windows and their names every 0.1 s until that window is gone, and
fails if any answer took longer than the bound (or the window never came).
Prints how many questions it asked and the longest answer.

usage: answering.py BOUND_SECONDS
"""
import sys
import time

import pyatspi

from on_the_desktop import program

bound = float(sys.argv[1])


def copying():
    """Whether the busy window says it copies; the time the question took."""
    start = time.monotonic()
    found = False
    app = program()
    if app is not None:
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            try:
                if window is None or window.name != "Busy...":
                    continue
                if not window.getState().contains(pyatspi.STATE_SHOWING):
                    continue
                for j in range(window.childCount):
                    if window.getChildAtIndex(j).name == "Busy copying pictures...":
                        found = True
            except Exception:
                pass  # a window that went meanwhile
    return found, time.monotonic() - start


end = time.time() + 60
while not copying()[0]:
    if time.time() > end:
        print("FAILED: no busy window of the copy", file=sys.stderr)
        sys.exit(1)
    time.sleep(0.05)
asked, longest = 0, 0.0
while True:
    up, took = copying()
    asked += 1
    longest = max(longest, took)
    if not up:
        break
    time.sleep(0.1)
print(f"asked {asked} times while it copied; the longest answer took {longest:.3f} s")
if longest > bound:
    print(f"FAILED: an answer took {longest:.3f} s, more than {bound} s", file=sys.stderr)
    sys.exit(1)
