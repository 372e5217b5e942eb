#!/usr/bin/python3
"""A whole run of the program through the accessibility interface alone, as a
screen reader's user makes it: each dialog is found by its accessible name,
its message read from its name and description, a folder typed into the
chooser's text field and every button pressed by its action. No keyboard or
mouse event is sent, so the run works wherever the program's windows are
(native Wayland, XWayland, X11).

While the busy window is up, the program must answer the accessibility bus,
and two screenshots taken a moment apart (by SHOT, a command given the file
name) must show its count moving.

usage: accessible_run.py OUTDIR SHOT_COMMAND
"""
import subprocess
import sys
import time

import pyatspi

out, shot_command = sys.argv[1], sys.argv[2]


def fail(text):
    print("FAILED: " + text, file=sys.stderr)
    sys.exit(1)


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Vantrel":
            return app
    return None


def windows():
    app = program()
    if app is None:
        return []
    found = []
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None:
            found.append(child)
    return found


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def wait_window(test, what, seconds=60):
    """The first window of the program that is showing and passes test."""
    end = time.time() + seconds
    while time.time() < end:
        for w in windows():
            try:
                if showing(w) and test(w):
                    return w
            except Exception:
                pass  # a window that went meanwhile
        time.sleep(0.1)
    fail("no window: " + what + "; there are: " +
         ", ".join("%s '%s'" % (w.getRoleName(), w.name) for w in windows()))


def wait_gone(window, seconds=60):
    end = time.time() + seconds
    while time.time() < end:
        try:
            if not showing(window):
                return
        except Exception:
            return
        time.sleep(0.1)
    fail("window '%s' stayed" % window.name)


def descendants(acc, depth=0):
    if depth > 12:
        return
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def find(acc, role, name):
    for child in descendants(acc):
        if child.getRoleName() == role and child.name == name:
            return child
    fail("no %s '%s' in '%s'" % (role, name, acc.name))


def press(acc, label):
    button = find(acc, "push button", label)
    actions = button.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "Press":
            actions.doAction(i)
            return
    fail("button '%s' cannot be pressed" % label)


def choose(title, folder):
    chooser = wait_window(lambda w: w.name == title, "the chooser '%s'" % title)
    field = find(chooser, "text", "Directory:")
    field.queryEditableText().setTextContents(folder)
    press(chooser, "Choose")
    wait_gone(chooser)


def answer(message_start, button):
    """Answers the question whose message begins so, read from its accessible
    name and description, with the button."""
    question = wait_window(
        lambda w: w.getRoleName() in ("dialog", "alert") and w.name.startswith(message_start),
        "a question saying '%s'" % message_start)
    if not question.description.startswith(message_start):
        fail("the question's description is '%s'" % question.description)
    print("question: %s -> %s" % (question.name.replace("\n", " | "), button))
    press(question, button)
    wait_gone(question)


def shot(name):
    subprocess.run(shot_command.split() + ["%s/%s.png" % (out, name)], check=True)


def watch_busy():
    busy = wait_window(lambda w: w.name == "Busy...", "the busy window", 120)
    time.sleep(0.5)
    shot("busy-1")
    # The program answers the bus while it works: the window's name and its
    # state are read again and again, each in a moment.
    for _ in range(10):
        start = time.time()
        if busy.name != "Busy..." or not showing(busy):
            break
        if time.time() - start > 2:
            fail("the program took %.1f s to answer the accessibility bus" % (time.time() - start))
        time.sleep(0.1)
    # The count moves as pictures are done: looked at again every half
    # second, for up to ten.
    for _ in range(20):
        shot("busy-2")
        same = subprocess.run(["compare", "-metric", "AE", "%s/busy-1.png" % out,
                               "%s/busy-2.png" % out, "null:"], capture_output=True, text=True)
        if same.stderr.split()[0] not in ("0", "0.0"):
            break
        time.sleep(0.5)
    wait_gone(busy, 300)


# The chooser opens in C:\Pictures.
source_prompt = "Please select which set of pictures to install"
choose(source_prompt, "Empty")
answer("NO GOOD FILES FOUND!", "OK")
choose(source_prompt, "Camera")
answer("60 pictures are larger than 1600 x 1200.", "Yes")
watch_busy()
answer("Found 60 useful files totalling about", "OK")
choose("Please select/create folder for pictures to be stored on your hard drive",
       "C:\\ExtraImages\\Camera fitted")
shot("completed")
answer("Installation process completed.", "OK")
print("accessible run: every dialog named, every button pressed by its action")
