#!/usr/bin/env python3
"""Makes the desktop icon zentoquest.png: the second hero's sprite (a 32 x 32,
24-bit BMP built from content/art) doubled to 64 x 64, its bottom-left colour
(the sprite's see-through colour) made transparent.

    python3 data/make_icon.py build/bin/pictures/hero1.bmp data/zentoquest.png
"""
import struct
import sys
import zlib


def read_bmp(path):
    b = open(path, "rb").read()
    off, = struct.unpack_from("<I", b, 10)
    w, h, _, bpp = struct.unpack_from("<iiHH", b, 18)
    if bpp != 24:
        sys.exit("want a 24-bit BMP")
    stride = (w * 3 + 3) & ~3
    rows = []
    for y in range(abs(h)):
        src = y if h < 0 else abs(h) - 1 - y
        r = b[off + src * stride: off + src * stride + w * 3]
        rows.append([(r[3 * x + 2], r[3 * x + 1], r[3 * x]) for x in range(w)])
    return rows


def write_png(path, rows):
    h, w = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


src = read_bmp(sys.argv[1])
key = src[-1][0]
out = []
for row in src:
    line = []
    for px in row:
        a = 0 if px == key else 255
        line += [px + (a,)] * 2
    out += [line, list(line)]
write_png(sys.argv[2], out)
