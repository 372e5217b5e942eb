#!/usr/bin/python3
"""Prints the text of the program's showing windows, as a screen reader
reads it: each window's name, then the names of the labels inside it, one
line each. Waits (up to 30 s) for a window whose name or text holds WORDS.

usage: window_text.py WORDS
"""
import sys
import time

import pyatspi

from on_the_desktop import program

words = sys.argv[1]


def texts_of(acc, into, depth=0):
    if acc is None or depth > 8:
        return
    try:
        if acc.name:
            into.append(acc.name)
        for i in range(acc.childCount):
            texts_of(acc.getChildAtIndex(i), into, depth + 1)
    except Exception:
        pass  # a window that went meanwhile


end = time.time() + 30
while time.time() < end:
    app = program()
    if app is not None:
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            try:
                if not window.getState().contains(pyatspi.STATE_SHOWING):
                    continue
            except Exception:
                continue
            texts = []
            texts_of(window, texts)
            if any(words in text for text in texts):
                print("\n".join(texts))
                sys.exit(0)
    time.sleep(0.2)
print(f"FAILED: no window says '{words}'", file=sys.stderr)
sys.exit(1)
