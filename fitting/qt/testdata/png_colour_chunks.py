#!/usr/bin/env python3
"""Rewrites a PNG with gAMA and cHRM chunks of the given values right after
IHDR, and without any iCCP, sRGB, gAMA or cHRM chunk it had: a picture whose
colour is told by those two chunks alone, as older writers tell it.

With "cicp" and four numbers instead, the one chunk is a cICP of H.273's
colour primaries, transfer characteristics, matrix coefficients and
full-range flag, as HDR pictures are told.

    png_colour_chunks.py IN OUT GAMMA WX WY RX RY GX GY BX BY
    png_colour_chunks.py IN OUT cicp PRIMARIES TRANSFER MATRIX FULL_RANGE
"""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    source, target = sys.argv[1], sys.argv[2]
    if sys.argv[3] == "cicp":
        told = [chunk(b"cICP", bytes(int(v) for v in sys.argv[4:8]))]
    else:
        gamma = float(sys.argv[3])
        points = [float(v) for v in sys.argv[4:12]]
        told = [chunk(b"gAMA", struct.pack(">I", round(gamma * 100000))),
                chunk(b"cHRM", struct.pack(">8I", *(round(v * 100000) for v in points)))]
    data = open(source, "rb").read()
    out = bytearray(data[:8])
    at = 8
    while at < len(data):
        (length,) = struct.unpack(">I", data[at:at + 4])
        kind = data[at + 4:at + 8]
        whole = data[at:at + 12 + length]
        at += 12 + length
        if kind in (b"iCCP", b"sRGB", b"gAMA", b"cHRM", b"cICP"):
            continue
        out += whole
        if kind == b"IHDR":
            for told_chunk in told:
                out += told_chunk
    open(target, "wb").write(bytes(out))


main()
