#!/usr/bin/env python3
"""Writes the code page 932 tables of the web build as C++ arrays.

The browser's C library converts no code page 932, so the web build carries
its own tables: every double-byte code and the one-byte half-width kana with
their Unicode characters, and the way back (Windows' choice where several
codes give one character).
"""
import sys

decode = {}
for b in range(0xA1, 0xE0):
    decode[b] = ord(bytes([b]).decode('cp932'))
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
    for trail in range(0x40, 0xFD):
        if trail == 0x7F:
            continue
        try:
            ch = bytes([lead, trail]).decode('cp932')
        except UnicodeDecodeError:
            continue
        if len(ch) == 1 and ord(ch) <= 0xFFFF:
            decode[(lead << 8) | trail] = ord(ch)


def rank(code):
    # Where several codes give one character, the way back takes JIS X 0208
    # first, then NEC's row 13, then the IBM extensions, then NEC's copies
    # of those, as Windows (and GNU iconv) do.
    lead = code >> 8
    if lead == 0x87:
        return 1
    if 0xFA <= lead <= 0xFC:
        return 2
    if lead in (0xED, 0xEE):
        return 3
    return 0


encode = {}
for code in sorted(decode, key=lambda c: (rank(c), c)):
    encode.setdefault(decode[code], code)

out = sys.stdout
out.write('// Made by web/cp932_table.py.\n')
out.write('constexpr uint16_t kCp932Decode[][2] = {\n')
for code in sorted(decode):
    out.write('    {0x%04X, 0x%04X},\n' % (code, decode[code]))
out.write('};\n')
out.write('constexpr uint16_t kCp932Encode[][2] = {\n')
for u in sorted(encode):
    out.write('    {0x%04X, 0x%04X},\n' % (u, encode[u]))
out.write('};\n')
