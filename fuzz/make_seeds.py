#!/usr/bin/env python3
"""Writes the starting corpus of every fuzz target from the built data.

usage: make_seeds.py BIN_DIR OUT_DIR

BIN_DIR holds the built KT.DAT and QZ.DAT; OUT_DIR gets one folder per
target (kt_dat, quiz_bank, save_file, script). The KT.DAT seeds keep the real
head but carry small pictures in every BMP flavour the loader may meet, so
that the fuzzer spends its time on the decoders rather than on megabytes of
map pixels.
"""
import os
import struct
import sys

HEAD = 24576
SCRIPT_BLOCK = 2097152
PICTURE_SIZES = 0x3820


def bmp(w, h, bpp, top_down=False, compression=0, core=False):
    """A small BMP of w x h pixels in the given flavour."""
    colours = 1 << bpp if bpp <= 8 else 0
    palette = b"".join(struct.pack("<BBBB", (i * 40) & 255, (i * 90) & 255, (i * 150) & 255, 0)
                       for i in range(colours))
    if core:
        palette = b"".join(palette[i:i + 3] for i in range(0, len(palette), 4))
    if compression == 1:  # RLE8: runs, then end of line, end of picture
        rows = b""
        for y in range(h):
            rows += bytes([w, y % colours]) + b"\x00\x00"
        pixels = rows + b"\x00\x01"
    elif compression == 2:  # RLE4
        rows = b""
        for y in range(h):
            rows += bytes([w, 0x12]) + b"\x00\x00"
        pixels = rows + b"\x00\x01"
    else:
        row_bytes = (w * bpp + 31) // 32 * 4
        pixels = b"".join(bytes(((x * 7 + y * 13) & 255) for x in range(row_bytes)) for y in range(h))
    masks = b""
    if compression == 3:
        masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F) if bpp == 16 else \
            struct.pack("<III", 0xFF0000, 0xFF00, 0xFF)
    if core:
        info = struct.pack("<IHHHH", 12, w, h, 1, bpp)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, w, -h if top_down else h, 1, bpp, compression, len(pixels),
                           2835, 2835, 0, 0)
    offset = 14 + len(info) + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + masks + palette + pixels


FLAVOURS = [
    dict(w=16, h=16, bpp=8),
    dict(w=9, h=5, bpp=1),
    dict(w=7, h=6, bpp=4),
    dict(w=5, h=4, bpp=24),
    dict(w=6, h=3, bpp=32, top_down=True),
    dict(w=4, h=4, bpp=16, compression=3),
    dict(w=8, h=4, bpp=8, compression=1),
    dict(w=8, h=4, bpp=4, compression=2),
    dict(w=4, h=3, bpp=8, core=True),
    dict(w=32, h=32, bpp=32, compression=3),
]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    bin_dir, out = sys.argv[1], sys.argv[2]
    kt = open(os.path.join(bin_dir, "KT.DAT"), "rb").read()
    qz = open(os.path.join(bin_dir, "QZ.DAT"), "rb").read()
    for target in ("kt_dat", "bmp", "quiz_bank", "save_file", "script", "bank_reader"):
        os.makedirs(os.path.join(out, target), exist_ok=True)

    head = bytearray(kt[:HEAD])
    for n in range(len(FLAVOURS)):
        pictures = [bmp(**FLAVOURS[(n + k) % len(FLAVOURS)]) for k in range(5)]
        struct.pack_into("<5i", head, PICTURE_SIZES, *[len(p) for p in pictures])
        write(os.path.join(out, "kt_dat", "flavour%02d" % n), bytes(head) + b"".join(pictures))

    for n, flavour in enumerate(FLAVOURS):
        write(os.path.join(out, "bmp", "flavour%02d" % n), bmp(**flavour))

    write(os.path.join(out, "quiz_bank", "built"), qz)

    # Question banks as players save them: the shipped templates, the world's
    # own TSV, and the same rows in every encoding and delimiter the reader knows.
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    banks = os.path.join(root, "banks")
    for n, name in enumerate(sorted(os.listdir(banks))):
        write(os.path.join(out, "bank_reader", "shipped%d" % n), open(os.path.join(banks, name), "rb").read())
    general = open(os.path.join(root, "content", "questions", "general.tsv"), encoding="utf-8").read()
    few = "".join(general.splitlines(True)[:12])
    write(os.path.join(out, "bank_reader", "world_tsv"), few.encode("utf-8"))
    write(os.path.join(out, "bank_reader", "utf16le"), b"\xff\xfe" + few.encode("utf-16-le"))
    write(os.path.join(out, "bank_reader", "utf16be"), b"\xfe\xff" + few.encode("utf-16-be"))
    write(os.path.join(out, "bank_reader", "sjis"), few.encode("cp932", errors="replace"))
    quoted = few.replace('"', '""').replace("\t", '","').replace("\n", '"\r\n"')
    write(os.path.join(out, "bank_reader", "csv_quoted"), ('"' + quoted[:-1]).encode("utf-8"))
    write(os.path.join(out, "bank_reader", "semicolon"),
          "Frage;Antwort;f1;f2;f3\nｶﾞｯｺｳ 1+1?;2;3;4;5\n# x\n\"a\n\"\"b\";c;d;e;f\r".encode("utf-8"))

    write(os.path.join(out, "save_file", "empty"), bytes(2048))
    write(os.path.join(out, "save_file", "short"), bytes(700))
    # One filled slot: a level-3 hero 1 on map 0 at (20, 20) with a few items.
    slot = bytearray(512)
    struct.pack_into("<hhhhhh", slot, 0, 3, 1, 20, 30, 5, 9)
    slot[0x20:0x24] = b"\x81\x7c\x81\x7c"
    slot[0x30:0x34] = b"\x81\x7c\x81\x7c"
    struct.pack_into("<iii", slot, 0x40, 2, 1, 0)
    struct.pack_into("<6i", slot, 0x50, 8, 30, 0, 0, 0, 0)
    struct.pack_into("<iii", slot, 0x78, 20, 20, 0)
    write(os.path.join(out, "save_file", "one_slot"), bytes(slot) + bytes(1536))

    scripts = kt[len(kt) - SCRIPT_BLOCK:]
    for s in range(64):
        area = scripts[s * 32768:(s + 1) * 32768]
        used = len(area.rstrip(b"\x00"))
        if used == 0:
            continue
        # Byte 0 with its top bit set: the area goes in whole, labels and all.
        head = bytes([s | 0x80, 0, 0]) + bytes(16) + bytes(6)
        write(os.path.join(out, "script", "script%02d" % s), head + area[:max(used, 512)])


if __name__ == "__main__":
    main()
