#!/usr/bin/python3
"""What Orca said during a whole run (its debug file, which holds each
utterance as a "SPEECH OUTPUT" entry) against what a screen reader's user must
hear of the run accessible_run.py makes, in this order: each chooser's prompt,
each question's message (once), the busy window and its message, the count
moving as the pictures are fitted (each count once: a reader that is told a
count by the focus and again by a change says it twice), the report and the
end. Nothing the
program's windows do not say (the chooser's "Files of type:") may be said.

usage: spoken.py ORCA_DEBUG_FILE
"""
import re
import sys

COUNTS_HEARD_AT_LEAST = 2

EXPECTED = [
    "Please select which set of pictures to install dialog",
    "Vantrel dialog NO GOOD FILES FOUND!",
    "Please select which set of pictures to install dialog",
    "Vantrel dialog 60 pictures are larger than 1600 x 1200.",
    "Busy fitting pictures...",
    "COUNTS",
    "Vantrel dialog Found 60 useful files totalling about",
    "Please select/create folder for pictures to be stored on your hard drive dialog",
    "Vantrel dialog Installation process completed.",
]
NEVER = ["Files of type"]


def fail(text, said):
    print("FAILED: " + text, file=sys.stderr)
    print("Orca said:\n  " + "\n  ".join(said), file=sys.stderr)
    sys.exit(1)


with open(sys.argv[1], errors="replace") as debug:
    text = debug.read()
# An entry runs from its time stamp to the next one; an utterance may hold
# line breaks (a question's message of several lines).
said = [m.group(1) for m in re.finditer(
    r"SPEECH OUTPUT: '(.*?)'\s*\{", text, re.S)]
said = [s.replace("\n", " ") for s in said]

for utterance in said:
    for never in NEVER:
        if never in utterance:
            fail("Orca said '%s'" % never, said)
    # A window's message said once: not again after itself.
    for start in (e for e in EXPECTED if e.startswith("Vantrel dialog ")):
        message = start[len("Vantrel dialog "):]
        if utterance.count(message) > 1:
            fail("'%s' was said twice over" % message, said)

at = 0
for expected in EXPECTED:
    if expected == "COUNTS":
        counts = 0
        while at < len(said) and not said[at].startswith(EXPECTED[EXPECTED.index("COUNTS") + 1]):
            if re.match(r"\d+ of 60 statusbar", said[at]):
                counts += 1
            at += 1
        heard = [re.match(r"(\d+) of 60", s).group(1) for s in said if re.match(r"\d+ of 60", s)]
        twice = sorted({n for n in heard if heard.count(n) > 1}, key=int)
        if twice:
            fail("the count %s of 60 was said more than once" % ", ".join(twice), said)
        if counts < COUNTS_HEARD_AT_LEAST:
            fail("the count was said %d times while the pictures were fitted" % counts, said)
        continue
    while at < len(said) and not said[at].startswith(expected):
        at += 1
    if at == len(said):
        fail("Orca did not say '%s' (in its turn)" % expected, said)
    at += 1
print("Orca said every window and the count %s" %
      ", ".join(s for s in said if re.match(r"\d+ of 60", s)))
