/*
 * Decodes an uncompressed BMP held in memory into a Picture of 0x00RRGGBB pixels. ReadBmp checks
 * the file and info headers and loads the colour table for depths of 8 bits or fewer. It then
 * walks the rows, flipping bottom-up files so that row 0 of the Picture is the top. The two
 * helpers read little-endian fields at fixed header offsets.
 */
#include "bmp_read.h"

namespace {

uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool ReadBmp(const std::vector<uint8_t>& file, Picture* out, std::string* err) {
    // Every failure goes through fail, which adds the 'BMP: ' prefix and accepts a null err. Once
    // pixels start, out may be left partly filled.
    auto fail = [&](const std::string& why) {
        if (err) *err = "BMP: " + why;
        return false;
    };
    // 54 bytes covers the 14-byte file header and a 40-byte info header, so the fixed offsets read
    // below are in range.
    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') return fail("not a BMP file");
    uint32_t dataOffset = U32(&file[10]);
    uint32_t headerSize = U32(&file[14]);
    // Shorter core headers are refused. The colour table starts right after the header, at 14 +
    // headerSize.
    if (headerSize < 40 || 14 + headerSize > file.size()) return fail("unknown header");
    int32_t w = static_cast<int32_t>(U32(&file[18]));
    int32_t h = static_cast<int32_t>(U32(&file[22]));
    uint16_t bpp = U16(&file[28]);
    uint32_t compression = U32(&file[30]);
    uint32_t colours = U32(&file[46]);
    if (compression != 0) return fail("compressed pictures are not read");
    // A negative height marks a top-down file; otherwise rows are stored bottom-up.
    bool topDown = h < 0;
    if (topDown) h = -h;
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) return fail("bad size");
    if (bpp != 24 && bpp != 32 && bpp != 8 && bpp != 4 && bpp != 1) return fail("unsupported bit depth");
    std::vector<uint32_t> palette;
    if (bpp <= 8) {
        // A colour count of 0 means the full 2^bpp entries, for example 16 at 4 bits. Each entry
        // is blue, green, red, then an unused byte.
        uint32_t n = colours ? colours : (1u << bpp);
        size_t at = 14 + headerSize;
        if (n > 256 || at + 4 * n > file.size()) return fail("bad palette");
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* q = &file[at + 4 * i];
            palette.push_back(static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0]);
        }
    }
    // Rows are padded to a multiple of 4 bytes: a 4-bit row 5 pixels wide holds 20 bits, which
    // rounds up to 32 bits, or 4 bytes.
    size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
    // The size test subtracts dataOffset rather than adding to it, so the sum can't wrap.
    if (dataOffset > file.size() || stride * h > file.size() - dataOffset) return fail("truncated pixels");
    *out = BlankPicture(w, h);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = &file[dataOffset + stride * (topDown ? y : h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            uint32_t c = 0;
            if (bpp >= 24) {
                // 32-bit pixels skip their fourth byte; the stored order is blue, green, red.
                const uint8_t* q = row + static_cast<size_t>(x) * (bpp / 8);
                c = static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0];
            } else {
                size_t bit = static_cast<size_t>(x) * bpp;
                // Packed pixels fill each byte from the high bits down. At 4 bits, x = 3 starts at
                // bit 12, so byte 1 shifted right by 8 - 4 - 4 = 0 gives its low nibble.
                unsigned index = (row[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                // A colour table shorter than 2^bpp can leave some indices with no colour.
                if (index >= palette.size()) return fail("pixel outside the palette");
                c = palette[index];
            }
            out->Set(x, y, c);
        }
    }
    return true;
}
