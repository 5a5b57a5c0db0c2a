/*
 * Tests that Picture::LoadBmp decodes hand-built BMP files at each bit depth to 0xRRGGBB pixels,
 * and that broken files leave the picture as it was. It also tests Shift-JIS round trips and the
 * SJ literal conversion. MakeBmp writes a 14-byte file header, a 40-byte info header, an optional
 * palette, then rows stored bottom-up, each padded to a 4-byte multiple.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/files/sjis.h"
#include "platform/canvas.h"

namespace {

// A bottom-up BMP of w x h pixels at the given depth. For 8 bits or fewer the
// palette is `palette` and `index` gives each pixel's entry; for 16, 24 and
// 32 bits the pixels are `rgb`.
std::vector<uint8_t> MakeBmp(int bpp, int w, int h, const std::vector<uint32_t>& palette,
                             const std::vector<int>& index, const std::vector<uint32_t>& rgb) {
    // Depths of 8 bits or fewer get a full palette of 2^bpp entries. Rows round up to 32 bits, so
    // a 5-pixel row takes 16 bytes at 24 bpp and 4 bytes at 1 bpp.
    const int colours = bpp <= 8 ? (1 << bpp) : 0;
    const int stride = ((w * bpp + 31) / 32) * 4;
    const int offset = 14 + 40 + colours * 4;
    std::vector<uint8_t> f(offset + stride * h, 0);
    // Little-endian writers for the header fields.
    auto put16 = [&](int at, uint32_t v) { f[at] = v & 0xFF, f[at + 1] = (v >> 8) & 0xFF; };
    auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
    f[0] = 'B', f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, offset);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    put16(26, 1);
    put16(28, bpp);
    // Byte 46 is the count of palette colours used.
    put32(46, colours);
    for (int i = 0; i < colours && i < static_cast<int>(palette.size()); ++i) put32(54 + i * 4, palette[i]);
    for (int y = 0; y < h; ++y) {
        // Bottom-up storage: picture row 0 is written as the last row in the file.
        uint8_t* row = &f[offset + (h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            const int i = y * w + x;
            if (bpp <= 8) {
                const int bit = x * bpp;
                // Indices are packed high bits first. At 4 bpp, pixel 1 has bit 4 and a shift of 8
                // - 4 - 4 = 0, so it lands in the low nibble.
                row[bit / 8] |= static_cast<uint8_t>(index[i] << (8 - bpp - bit % 8));
            } else if (bpp == 16) {
                const uint32_t c = rgb[i];
                // 5-5-5 layout built from the top five bits of each channel: red at bit 10, green
                // at bit 5, blue at bit 0.
                const uint32_t v = ((c >> 19 & 31) << 10) | ((c >> 11 & 31) << 5) | (c >> 3 & 31);
                row[x * 2] = v & 0xFF, row[x * 2 + 1] = v >> 8;
            } else {
                // 24 and 32 bpp store blue, green and red in that order. The fourth byte of a
                // 32-bit pixel stays 0.
                const int n = bpp / 8;
                row[x * n] = rgb[i] & 0xFF, row[x * n + 1] = (rgb[i] >> 8) & 0xFF,
                        row[x * n + 2] = rgb[i] >> 16;
            }
        }
    }
    return f;
}

class BmpDepth : public ::testing::TestWithParam<int> {};

TEST_P(BmpDepth, DecodesToRgb) {
    const int bpp = GetParam();
    const int w = 5, h = 3;  // odd width: rows are padded
    // Colours whose channels survive 5-bit quantisation.
    const std::vector<uint32_t> palette = {0x000000, 0xF80000, 0x00F800, 0x0000F8, 0xF8F8F8, 0x808080};
    std::vector<int> index(w * h);
    std::vector<uint32_t> rgb(w * h);
    for (int i = 0; i < w * h; ++i) {
        // A 1-bit palette has only two entries, so indices alternate between 0 and 1.
        index[i] = bpp == 1 ? i % 2 : i % 6;
        rgb[i] = palette[index[i]];
    }
    const std::vector<uint8_t> file = MakeBmp(bpp, w, h, palette, index, rgb);
    Picture p;
    std::string error;
    ASSERT_TRUE(p.LoadBmp(file.data(), file.size(), &error)) << error;
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    // Five-bit channels widen to the full range (0x1F -> 0xFF).
    auto widen = [&](uint32_t c) {
        if (bpp != 16) return c;
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            // The 5-bit value is v * 255 / 31: 0xF8 gives 31, which becomes 255, and 0x80 gives
            // 16, which becomes 131.
            const uint32_t v = (c >> (shift + 3)) & 31;
            out |= (v * 255 / 31) << shift;
        }
        return out;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(p.Get(x, y), widen(rgb[y * w + x])) << bpp << " bpp at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpDepth, ::testing::Values(1, 4, 8, 16, 24, 32));

TEST(Bmp, BrokenFilesLeaveThePictureAlone) {
    Picture p;
    p.Resize(2, 2, 0x123456);
    // A white 4x4 file at 24 bpp. Cut to 40 bytes, it is shorter than its own 54 bytes of headers.
    std::vector<uint8_t> file = MakeBmp(24, 4, 4, {}, {}, std::vector<uint32_t>(16, 0xFFFFFF));
    std::string error;
    const std::vector<uint8_t> cut(file.begin(), file.begin() + 40);
    EXPECT_FALSE(p.LoadBmp(cut.data(), cut.size(), &error));
    EXPECT_FALSE(error.empty());
    std::vector<uint8_t> notBmp = file;
    notBmp[0] = 'X';
    EXPECT_FALSE(p.LoadBmp(notBmp.data(), notBmp.size(), &error));
    // Both failed loads must keep the earlier 2x2 picture and its fill colour.
    EXPECT_EQ(p.width, 2);
    EXPECT_EQ(p.Get(1, 1), 0x123456u);
}

TEST(Sjis, RoundTripsGameTextAndMarksWhatItCannotConvert) {
    const std::string text = "ＨＰ 99　▼ ｱｲｳ ①～";  // full and half width, a CP932 extension, the wave dash
    bool ok = false;
    const std::string sjis = Utf8ToSjis(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(SjisToUtf8(sjis, &ok), text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(SJ("▼")), "\x81\xa5");
    // EXPECT_EQ on two const char* compares pointers, so SJ must hand back the same buffer for the
    // same literal.
    EXPECT_EQ(SJ("▼"), SJ("▼")) << "the same literal converts once";
    // A character with no Shift-JIS code becomes '?' and clears ok.
    EXPECT_EQ(Utf8ToSjis("a\xF0\x9F\x98\x80z", &ok), "a?z");  // no emoji in Shift-JIS
    EXPECT_FALSE(ok);
    EXPECT_EQ(SjisToUtf8("a\x81", &ok), "a?");  // a lead byte cut off at the end
    EXPECT_FALSE(ok);
}

}  // namespace
