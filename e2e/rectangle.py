#!/usr/bin/python3
"""The rectangle that the long runs of one grey make in a screenshot, as
"WxH+X+Y": every row that holds a run of at least LENGTH pixels of that grey
counts, and the rectangle spans those rows and their runs. A window's ground
(its light grey, runs as wide as the window) or a question's edge (a line of
its own grey) is found so, whatever else of that grey the screen shows in
short runs (text, icons, a pointer). Reads the screenshot through
ImageMagick's convert; prints nothing where no row has such a run.

usage: rectangle.py SCREENSHOT GREY LENGTH
"""
import subprocess
import sys

shot, grey, length = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pgm = subprocess.run(["convert", shot, "-colorspace", "gray", "-depth", "8", "pgm:-"],
                     check=True, capture_output=True).stdout
# A binary PGM: "P5", width, height, largest value, one blank, then the bytes.
fields, at = [], 0
while len(fields) < 4:
    while pgm[at:at + 1].isspace():
        at += 1
    start = at
    while not pgm[at:at + 1].isspace():
        at += 1
    fields.append(pgm[start:at])
width, height = int(fields[1]), int(fields[2])
pixels = pgm[at + 1:]
top = bottom = left = right = None
for y in range(height):
    row = pixels[y * width:(y + 1) * width]
    x = 0
    while x < width:
        if row[x] != grey:
            x += 1
            continue
        end = x
        while end < width and row[end] == grey:
            end += 1
        if end - x >= length:
            top = y if top is None else top
            bottom = y
            left = x if left is None else min(left, x)
            right = end - 1 if right is None else max(right, end - 1)
        x = end
if top is not None:
    print("%dx%d+%d+%d" % (right - left + 1, bottom - top + 1, left, top))
