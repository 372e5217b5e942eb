#!/usr/bin/python3
"""Where GNOME Shell drew the program's windows, from what the test's own
shell extension (gnome_windows/) wrote into the shell's log: each question
("Vantrel") drawn first centred across the main window (to a few pixels) and
within its height, the busy window ("Busy...") drawn first over the main
window exactly, and neither moved once drawn. At least QUESTIONS questions
must have been drawn.

usage: drawn_over_main.py GNOME_SHELL_LOG QUESTIONS
"""
import re
import sys

LINE = re.compile(
    r"where-windows-are: (\w+) window (\d+) frame (-?\d+),(-?\d+),(\d+),(\d+) .*?"
    r"(?: over (-?\d+),(-?\d+),(\d+),(\d+) \"[^\"]*\")? \"([^\"]*)\"$")

failures = []
drawn = {}
questions = 0
with open(sys.argv[1], errors="replace") as log:
    for line in log:
        m = LINE.search(line.rstrip("\n"))
        if not m:
            continue
        what, window, title = m.group(1), m.group(2), m.group(11)
        frame = tuple(int(v) for v in m.group(3, 4, 5, 6))
        over = tuple(int(v) for v in m.group(7, 8, 9, 10)) if m.group(7) else None
        if title not in ("Vantrel", "Busy..."):
            continue
        if what == "moved" and window in drawn and frame[:2] != drawn[window][:2]:
            failures.append("%s (window %s) drawn at %d,%d, then moved to %d,%d" %
                            (title, window, drawn[window][0], drawn[window][1], frame[0], frame[1]))
        if what != "drawn":
            continue
        drawn[window] = frame
        if over is None:
            failures.append("%s (window %s) belongs to no window" % (title, window))
            continue
        x, y, w, h = frame
        mx, my, mw, mh = over
        if title == "Vantrel":
            questions += 1
            centred = abs((x + w / 2) - (mx + mw / 2)) <= 4 and y >= my and y + h <= my + mh
            if not centred:
                failures.append("a question (window %s) drawn at %d,%d %dx%d, away from the "
                                "main window at %d,%d %dx%d" % (window, x, y, w, h, mx, my, mw, mh))
        elif max(abs(a - b) for a, b in zip(frame, over)) > 2:
            failures.append("the busy window (window %s) drawn at %d,%d %dx%d, not over the main "
                            "window at %d,%d %dx%d" % (window, x, y, w, h, mx, my, mw, mh))

if questions < int(sys.argv[2]):
    failures.append("%d questions drawn, expected %s" % (questions, sys.argv[2]))
for failure in failures:
    print("FAILED: " + failure, file=sys.stderr)
if failures:
    sys.exit(1)
print("every question drawn over the main window (%d), and every busy window on it" % questions)
