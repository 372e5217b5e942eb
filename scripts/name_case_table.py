#!/usr/bin/env python3
"""Writes text/name_case_table.inc from the Unicode Character Database.

Windows' file systems compare names through an upper-case table; Unicode's
simple case folding says which letters are one letter in two cases. A name
the program gives a copy must differ from every other under both, so two
letters share a key when either relation joins them, directly or through a
third letter (I, i and the dotless i are one key, since Windows upper-cases
the dotless i to I). Each letter's key is the simple case folding of the
first letter of its group; the table lists every letter whose key is not
itself, sorted, for a binary search.

  python3 scripts/name_case_table.py /usr/share/unicode > text/name_case_table.inc

(Debian's unicode-data package has the two files.)
"""
import sys


def main(folder):
    parent = {}

    def find(c):
        while parent.get(c, c) != c:
            c = parent[c]
        return c

    def join(a, b):
        ra, rb = find(a), find(b)
        if ra != rb:
            parent[max(ra, rb)] = min(ra, rb)

    fold = {}
    with open(folder + "/CaseFolding.txt", encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            code, status, mapping = [p.strip() for p in line.split(";")[:3]]
            if status in ("C", "S"):
                fold[int(code, 16)] = int(mapping, 16)
    with open(folder + "/UnicodeData.txt", encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            if fields[12]:
                join(int(fields[0], 16), int(fields[12], 16))
    for c, to in fold.items():
        join(c, to)

    members = {}
    for c in set(parent) | set(fold) | set(fold.values()):
        members.setdefault(find(c), []).append(c)
    pairs = []
    for group in members.values():
        first = min(group)
        key = fold.get(first, first)
        pairs.extend((c, key) for c in group if c != key)
    pairs.sort()
    print("// Made by scripts/name_case_table.py from the Unicode Character Database;")
    print("// do not edit. Each letter whose name key is another letter, and that key.")
    for c, key in pairs:
        print("{0x%04X, 0x%04X}," % (c, key))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/usr/share/unicode")
