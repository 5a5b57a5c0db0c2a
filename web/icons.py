#!/usr/bin/env python3
"""The page's icons from the game's 64 x 64 icon, each pixel made a square
(whole factors, so the pixel art stays sharp): icons.py ICON.png OUTDIR 192 512"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit(f'{path}: not a PNG file')
    pos, idat, head = 8, b'', None
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b'IHDR':
            head = struct.unpack('>IIBBBBB', body)
        elif kind == b'IDAT':
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = head
    if depth != 8 or colour != 6 or interlace:
        sys.exit(f'{path}: needs 8-bit RGBA without interlacing')
    raw, bpp, stride = zlib.decompress(idat), 4, width * 4
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


def write_png(path, size, rows):
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    raw = b''.join(b'\0' + r for r in rows)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    src, out, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
    width, height, rows = read_png(src)
    for size in sizes:
        # The largest whole factor that fits, centred on a clear square.
        k = size // max(width, height)
        off_x, off_y = (size - width * k) // 2, (size - height * k) // 2
        blank = bytes(size * 4)
        big = [blank] * size
        for y in range(height):
            line = bytearray(blank)
            for x in range(width):
                px = rows[y][x * 4:x * 4 + 4]
                start = (off_x + x * k) * 4
                line[start:start + 4 * k] = px * k
            for j in range(k):
                big[off_y + y * k + j] = bytes(line)
        write_png(f'{out}/icon-{size}.png', size, big)


main()
