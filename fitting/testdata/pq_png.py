#!/usr/bin/env python3
"""Writes an SDR picture's light as a 16-bit PNG of PQ values (SMPTE ST
2084), as an HDR picture holds them: its sRGB values (an 8-bit binary PPM)
to linear light, into BT.2020's primaries (BT.2087's matrix), its white at
BT.2408's reference white of 203 cd/m², told by a cICP chunk (BT.2020, PQ,
RGB, full range). Tables keep it to a few seconds for a few megapixels.

usage: pq_png.py IN.ppm OUT.png
"""
import struct
import sys
import zlib

M1, M2 = 2610 / 16384, 2523 / 4096 * 128
C1, C2, C3 = 3424 / 4096, 2413 / 4096 * 32, 2392 / 4096 * 32
TO_BT2020 = (0.6274, 0.3293, 0.0433, 0.0691, 0.9195, 0.0114, 0.0164, 0.0880, 0.8956)
STEPS = 1 << 16


def srgb_linear(v):
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def pq_value(linear):
    y = (max(linear, 0) * 203 / 10000) ** M1
    return ((C1 + C2 * y) / (1 + C3 * y)) ** M2


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main():
    data = open(sys.argv[1], "rb").read()
    magic, size, largest, pixels = data.split(b"\n", 3)
    width, height = (int(v) for v in size.split())
    if magic != b"P6" or largest != b"255" or len(pixels) != width * height * 3:
        sys.exit(sys.argv[1] + " is no 8-bit binary PPM of one line per header field")
    linear = [srgb_linear(v / 255) for v in range(256)]
    encoded = [struct.pack(">H", round(65535 * pq_value(i / (STEPS - 1)))) for i in range(STEPS)]
    rows = []
    m = TO_BT2020
    for y in range(height):
        row = [b"\0"]  # no filter
        for at in range(y * width * 3, (y + 1) * width * 3, 3):
            r, g, b = linear[pixels[at]], linear[pixels[at + 1]], linear[pixels[at + 2]]
            for k in (0, 3, 6):
                v = m[k] * r + m[k + 1] * g + m[k + 2] * b
                row.append(encoded[min(STEPS - 1, int(v * (STEPS - 1) + 0.5))])
        rows.append(b"".join(row))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 16, 2, 0, 0, 0)) +
           chunk(b"cICP", bytes([9, 16, 0, 1])) + chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) +
           chunk(b"IEND", b""))
    open(sys.argv[2], "wb").write(png)


main()
