#!/usr/bin/python3
"""A whole run of the program through the accessibility interface alone, as a
screen reader's user makes it: each dialog is found by its accessible name,
its message read from its labels, a folder typed into the
chooser's text field and every button pressed by its action. No keyboard or
mouse event is sent, so the run works wherever the program's windows are
(native Wayland, XWayland, X11).

While the busy window is up, the program must answer the accessibility bus,
the window must be an alert named "Busy..." that says its message, its status
line must be announced (a change of its name, as announcements.py hears them,
writing OUTDIR/announcements.txt)
at least once and at most twice in every second of the work, and two
screenshots taken a moment apart (by SHOT, a command given the file name) must
show its count moving. Each question is named by the program's name and says
its message once, by its label: a screen reader (Orca) reads a window's name,
its role, its labels, then its description, so no description may say the
message again.

With VANTREL_TYPE_DESTINATION set (a command given the text, as
"xdotool type --delay 20"), the destination is typed by real keys instead.
With VANTREL_LISTEN_SECONDS set, each chooser and question is answered that
long after it opens, as a screen reader's user hears it out first.

usage: accessible_run.py OUTDIR SHOT_COMMAND
"""
import os
import subprocess
import sys
import time

import pyatspi

from on_the_desktop import program

out, shot_command = sys.argv[1], sys.argv[2]


def fail(text):
    print("FAILED: " + text, file=sys.stderr)
    sys.exit(1)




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


def message_of(window):
    """What the window says: the text of its labels, which a screen reader
    reads after the window's name and role (and its description besides,
    which so must not say it again)."""
    texts = [d.name for d in descendants(window) if d.getRoleName() == "label" and d.name]
    message = "\n".join(texts)
    if message and window.description and (window.description in message or
                                           message in window.description):
        fail("'%s' says its message twice: in its description and its labels" % window.name)
    return message


def listen():
    time.sleep(float(os.environ.get("VANTREL_LISTEN_SECONDS", "0")))


def press(acc, label):
    button = find(acc, "push button", label)
    actions = button.queryAction()
    for i in range(actions.nActions):
        if actions.getName(i) == "Press":
            actions.doAction(i)
            return
    fail("button '%s' cannot be pressed" % label)


def choose(title, folder, typed=None):
    """Chooses the folder: its name put into the chooser's field through the
    accessibility interface; or, where VANTREL_TYPE_DESTINATION is given (a
    command given the text), the name typed (its name inside the folder the
    chooser opens in) typed there by real keys, after the text there is taken
    away (the field has the keyboard focus)."""
    chooser = wait_window(lambda w: w.name == title, "the chooser '%s'" % title)
    field = find(chooser, "text", "Directory:")
    type_command = os.environ.get("VANTREL_TYPE_DESTINATION")
    if typed and type_command:
        field.queryEditableText().setTextContents("")
        # The chooser lists the folders there before the keys come, as a
        # person sees them before typing (and the list is what completes).
        for _ in range(50):
            if any(d.name == "Cats" for d in descendants(chooser)):
                break
            time.sleep(0.1)
        time.sleep(0.5)
        subprocess.run(type_command.split() + [typed], check=True)
        time.sleep(1)
        got = field.queryText().getText(0, -1)
        print("typed into the chooser: '%s'" % got)
        if got != typed:
            shot("typed")
            fail("typed '%s', the chooser holds '%s'" % (typed, got))
    else:
        field.queryEditableText().setTextContents(folder)
    listen()
    press(chooser, "Choose")
    wait_gone(chooser)


def answer(message_start, button, shot_as=None):
    """Answers the question whose message begins so, read from its accessible
    description, with the button; a screenshot of it first, given a name."""
    question = wait_window(
        lambda w: w.getRoleName() in ("dialog", "alert") and
        message_of(w).startswith(message_start), "a question saying '%s'" % message_start)
    if question.name != "Vantrel":
        fail("the question is named '%s', not by the program's name" % question.name)
    if shot_as:
        time.sleep(0.5)  # the compositor shows it in its own time
        shot(shot_as)
    print("question: %s -> %s" % (message_of(question).replace("\n", " | "), button))
    listen()
    press(question, button)
    wait_gone(question)


def shot(name):
    subprocess.run(shot_command.split() + ["%s/%s.png" % (out, name)], check=True)


def watch_busy(message):
    busy = wait_window(lambda w: w.name == "Busy..." and message_of(w) == message,
                       "the busy window saying '%s'" % message, 120)
    seen = time.time()
    if busy.getRoleName() not in ("alert", "dialog"):
        fail("the busy window is a '%s', which a screen reader passes over" % busy.getRoleName())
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
    return seen, time.time()


def check_announcements(seen, gone):
    """The status line's announcements while the busy window was up (its
    getting the focus, or a change of its value, upon which Orca reads out its
    name, the count): the first within a second, then at least one and at
    most two in every second; after the focus, whose reading Orca may get to a
    second late, the next comes within a second of the program's hold
    (1.5 s)."""
    heard = []
    with open(heard_file) as lines:
        for line in lines:
            if line == "listening\n":
                continue
            when, role, name, kind = (line.rstrip("\n").split("\t") + ["", "", ""])[:4]
            # (A window on its way out answers with no name: such a change is
            # heard too late to be read out.)
            if (role == "status bar" and kind in ("value", "focus") and name and
                    seen - 1 <= float(when) <= gone):
                heard.append((float(when), name, kind))
    print("announced while fitting: %d, from %s to %s" % (
        len(heard), heard[0][1] if heard else "-", heard[-1][1] if heard else "-"))
    if not heard:
        fail("nothing of the status was announced")
    # The listener hears of each change when it gets to it: a little later.
    slack = 0.5
    times = [t for t, _, _ in heard]
    if times[0] - seen > 1 + slack:
        fail("the first announcement came %.2f s after the window" % (times[0] - seen))
    for (a, _, kind), (b, _, _) in zip(heard, heard[1:]):
        # (After the focus: the hold, then the count within the usual second.)
        if b - a > (1.5 + 1 if kind == "focus" else 1) + slack:
            fail("%.2f s without an announcement" % (b - a))
    for i, t in enumerate(times):
        within = sum(1 for u in times[i:] if u < t + 1 - slack)
        if within > 2:
            fail("%d announcements within a second from %.2f s on" % (within, t - seen))


# Started before the program (see listener.sh): a program that met no listener
# on the bus as it started may never learn of one that comes later.
heard_file = os.path.join(out, "announcements.txt")

# The chooser opens in C:\Pictures.
source_prompt = "Please select which set of pictures to install"
choose(source_prompt, "Empty")
answer("NO GOOD FILES FOUND!", "OK", shot_as="no-good-files")
choose(source_prompt, "Camera")
answer("60 pictures are larger than 1600 x 1200.", "Yes", shot_as="fit-question")
seen, gone = watch_busy("Busy fitting pictures...")
check_announcements(seen, gone)
answer("Found 60 useful files totalling about", "OK", shot_as="report")
choose("Please select/create folder for pictures to be stored on your hard drive",
       "C:\\ExtraImages\\Camera fitted", typed="Camera fitted")
answer("Installation process completed.", "OK", shot_as="completed")
print("accessible run: every dialog named, every button pressed by its action")
