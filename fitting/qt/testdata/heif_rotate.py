#!/usr/bin/env python3
"""Gives a HEIF file's primary picture a rotation, as a phone stores a photo
taken sideways: an "irot" property (ANGLE times 90 degrees anticlockwise) in
the file's property container, associated with the primary item. The boxes
around it grow by its size, and the item locations that point into the file
after them move with them.

With "nclx" and four numbers instead of ANGLE, the property is a "colr" box
of coded colour (H.273's colour primaries, transfer characteristics and
matrix coefficients, and the full-range flag), as phones write it; given ITEM, it is another item's than the primary's (a
second picture in the file, as an HDR rendition or a gain map is).

usage: heif_rotate.py IN OUT ANGLE
       heif_rotate.py IN OUT nclx PRIMARIES TRANSFER MATRIX FULL_RANGE [ITEM]
"""
import struct
import sys


def boxes(data, start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if size < 8 or at + size > end:
            raise ValueError("a box runs past its container")
        yield at, size, kind.decode("latin-1")
        at += size


def child(data, start, end, name):
    for at, size, kind in boxes(data, start, end):
        if kind == name:
            return at, size
    raise ValueError("no " + name + " box")


def grow(data, at, by):
    size = struct.unpack(">I", data[at:at + 4])[0]
    data[at:at + 4] = struct.pack(">I", size + by)


def uint(data, at, n):
    return int.from_bytes(data[at:at + n], "big") if n else 0


def main():
    source, target = sys.argv[1], sys.argv[2]
    if sys.argv[3] == "nclx":
        primaries, transfer, matrix, full = (int(v) for v in sys.argv[4:8])
        prop = struct.pack(">I4s4sHHHB", 19, b"colr", b"nclx", primaries, transfer, matrix,
                           0x80 if full else 0)
        essential = 0
    else:
        prop = struct.pack(">I4sB", 9, b"irot", int(sys.argv[3]) & 3)
        essential = 0x80
    data = bytearray(open(source, "rb").read())
    meta, meta_size = child(data, 0, len(data), "meta")
    inside = meta + 12  # a full box: version and flags
    pitm, _ = child(data, inside, meta + meta_size, "pitm")
    primary = uint(data, pitm + 12, 2 if data[pitm + 8] == 0 else 4)
    if sys.argv[3] == "nclx" and len(sys.argv) > 8:
        primary = int(sys.argv[8])
    iprp, iprp_size = child(data, inside, meta + meta_size, "iprp")
    ipco, ipco_size = child(data, iprp + 8, iprp + iprp_size, "ipco")
    ipma, ipma_size = child(data, iprp + 8, iprp + iprp_size, "ipma")
    index = sum(1 for _ in boxes(data, ipco + 8, ipco + ipco_size)) + 1

    # The association first: it lies after the property container.
    version, flags = data[ipma + 8], uint(data, ipma + 9, 3)
    id_size, wide = (2 if version < 1 else 4), bool(flags & 1)
    count = uint(data, ipma + 12, 4)
    at = ipma + 16
    added = None
    for _ in range(count):
        item = uint(data, at, id_size)
        n = data[at + id_size]
        after = at + id_size + 1 + n * (2 if wide else 1)
        if item == primary:
            data[at + id_size] = n + 1
            association = (struct.pack(">H", (essential << 8) | index) if wide else
                           bytes([essential | index]))
            data[after:after] = association
            added = len(association)
            after += added
        at = after
    if added is None:
        raise ValueError("the primary item has no properties")
    grow(data, ipma, added)
    data[ipco + ipco_size:ipco + ipco_size] = prop
    grow(data, ipco, len(prop))
    delta = added + len(prop)
    grow(data, iprp, delta)
    grow(data, meta, delta)

    # Every location in the file after the inserted bytes moves by them.
    iloc, _ = child(data, meta + 12, meta + meta_size + delta, "iloc")
    version = data[iloc + 8]
    offset_size, length_size = data[iloc + 12] >> 4, data[iloc + 12] & 15
    base_size, index_size = data[iloc + 13] >> 4, data[iloc + 13] & 15
    at = iloc + 14
    count_size = 2 if version < 2 else 4
    items = uint(data, at, count_size)
    at += count_size
    for _ in range(items):
        at += 2 if version < 2 else 4
        method = 0
        if version in (1, 2):
            method = uint(data, at, 2) & 15
            at += 2
        at += 2  # data reference
        base = uint(data, at, base_size)
        if method == 0 and base_size and base >= ipco:
            data[at:at + base_size] = (base + delta).to_bytes(base_size, "big")
        base_at = at
        at += base_size
        extents = uint(data, at, 2)
        at += 2
        for _ in range(extents):
            if version in (1, 2) and index_size:
                at += index_size
            offset = uint(data, at, offset_size)
            if method == 0 and offset_size and base + offset >= ipco and base < ipco:
                data[at:at + offset_size] = (offset + delta).to_bytes(offset_size, "big")
            at += offset_size + length_size
        del base_at
    open(target, "wb").write(data)


if __name__ == "__main__":
    main()
