/*
 * Tests Picture resizing and TCanvas drawing. Rectangles exclude their right and bottom edges and
 * are clipped to the picture. CopyRect scales by nearest pixel, paints black where the source
 * rectangle leaves the source picture, and reads the old pixels when copying within one picture.
 * The text tests start the headless platform first to get the label fonts, then draw on
 * Form1->Image4 and measure the ink against its black background.
 */
#include "platform/canvas.h"

#include <gtest/gtest.h>

#include <cstring>

#include "data/files/sjis.h"
#include "platform/font.h"
#include "support/headless.h"

namespace {

Picture Filled(int w, int h, uint32_t c) {
    Picture p;
    p.Resize(w, h, c);
    return p;
}

// Pixels of colour c inside and outside of r.
void ExpectOnlyRect(const Picture& p, const TRect& r, uint32_t c, uint32_t background) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // Right and bottom edges are exclusive, as in TRect.
            const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ASSERT_EQ(p.Get(x, y), in ? c : background) << "at " << x << "," << y;
        }
}

// Picture memory comes zeroed without being written; a resize must still
// never show what the picture held before, small or large (large ones have
// pages of their own), growing, shrinking or keeping its size.
TEST(Canvas, ResizeToBlackNeverShowsOldPixels) {
    // Each step resizes from the first size to the second. The last pixel is given its own colour
    // first, so a leftover corner would show.
    struct Step {
        int w, h;
    };
    const Step steps[][2] = {{{10, 8}, {20, 16}},        {{20, 16}, {10, 8}},
                             {{12, 12}, {12, 12}},       {{1024, 1024}, {600, 700}},
                             {{600, 700}, {1024, 1024}}, {{1024, 1024}, {1024, 1024}}};
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s[0].w) + "x" + std::to_string(s[0].h) + " -> " + std::to_string(s[1].w) +
                     "x" + std::to_string(s[1].h));
        Picture p = Filled(s[0].w, s[0].h, 0xABCDEF);
        p.Set(s[0].w - 1, s[0].h - 1, 0x123456);
        p.Resize(s[1].w, s[1].h);
        ASSERT_EQ(p.pixels.size(), static_cast<size_t>(s[1].w) * s[1].h);
        size_t lit = 0;
        for (uint32_t px : p.pixels) lit += px != 0;
        // A resize with no colour must leave every pixel at 0.
        EXPECT_EQ(lit, 0u);
        p.Resize(s[1].w, s[1].h, 0x00FF00);
        EXPECT_EQ(p.Get(s[1].w - 1, s[1].h - 1), 0x00FF00u);
    }
}

TEST(Canvas, FillRectLeavesRightAndBottomEdgeAndClips) {
    Picture p = Filled(10, 8, 0);
    TCanvas c(p);
    c.brushColor = RGBColor(255, 0, 0);
    // Covers x 2..4 and y 3..5.
    c.FillRect({2, 3, 5, 6});
    ExpectOnlyRect(p, {2, 3, 5, 6}, 0xFF0000, 0);
    c.brushColor = RGBColor(0, 0, 255);
    c.FillRect({-5, -5, 100, 100});  // clipped to the picture
    ExpectOnlyRect(p, {0, 0, 10, 8}, 0x0000FF, 0);
}

TEST(Canvas, FrameRectDrawsOnePixelInsideExclusiveEdges) {
    Picture p = Filled(8, 8, 0);
    TCanvas c(p);
    c.brushColor = clWhite;
    // The frame lies on x 1 and 4 and on y 2 and 6, the outermost pixels of the exclusive
    // rectangle.
    c.FrameRect({1, 2, 5, 7});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 5 && y >= 2 && y < 7;
            const bool edge = inside && (x == 1 || x == 4 || y == 2 || y == 6);
            EXPECT_EQ(p.Get(x, y), edge ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

TEST(Canvas, CopyRectDoublesExactly) {
    Picture src;
    src.Resize(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) src.Set(x, y, static_cast<uint32_t>(y * 16 + x + 1));
    TCanvas from(src);
    Picture dst = Filled(10, 8, 0xABCDEF);
    TCanvas to(dst);
    // A 6x4 destination drawn from a 3x2 source. Each source pixel covers 2x2, so destination x
    // maps to source x 1 + (x - 1) / 2.
    to.CopyRect({1, 1, 7, 5}, from, {1, 1, 4, 3});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool in = x >= 1 && x < 7 && y >= 1 && y < 5;
            const uint32_t want = in ? src.Get(1 + (x - 1) / 2, 1 + (y - 1) / 2) : 0xABCDEF;
            ASSERT_EQ(dst.Get(x, y), want) << x << "," << y;
        }
}

TEST(Canvas, CopyRectOutsideSourceIsBlack) {
    Picture src = Filled(4, 4, 0x123456);
    TCanvas from(src);
    Picture dst = Filled(8, 8, 0xFFFFFF);
    TCanvas to(dst);
    // The source rectangle hangs two pixels over the left and top edges.
    to.CopyRect({0, 0, 8, 8}, from, {-2, -2, 2, 2});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.Get(x, y), (x >= 4 && y >= 4) ? 0x123456u : 0u) << x << "," << y;
}

TEST(Canvas, CopyRectStretchesAndShrinksNearest) {
    Picture src;
    src.Resize(2, 1);
    src.Set(0, 0, 1);
    src.Set(1, 0, 2);
    TCanvas from(src);
    Picture dst = Filled(6, 1, 0);
    TCanvas to(dst);
    to.CopyRect({0, 0, 6, 1}, from, {0, 0, 2, 1});
    const uint32_t tripled[] = {1, 1, 1, 2, 2, 2};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.Get(x, 0), tripled[x]);
    Picture one = Filled(1, 1, 0);
    TCanvas small(one);
    // The source here is dst itself. Shrinking 6 pixels to 1 picks the leftmost one, whose value
    // is 1.
    small.CopyRect({0, 0, 1, 1}, to, {0, 0, 6, 1});
    EXPECT_EQ(one.Get(0, 0), 1u);
}

TEST(Canvas, CopyRectWithinOnePictureUsesTheOldPixels) {
    Picture p;
    p.Resize(4, 1);
    for (int x = 0; x < 4; ++x) p.Set(x, 0, static_cast<uint32_t>(x + 1));
    TCanvas c(p);
    // Shifts right by one within the same picture. Reading the old pixels gives 1,1,2,3, not the
    // 1,1,1,1 a forward in-place copy would give.
    c.CopyRect({1, 0, 4, 1}, c, {0, 0, 3, 1});
    const uint32_t want[] = {1, 1, 2, 3};
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p.Get(x, 0), want[x]);
}

class TextTest : public ::testing::Test {
 protected:
    void SetUp() override { zqtest::StartHeadless(); }
};

// Width in pixels of everything that is not the background colour.
int InkColumns(const Picture& p, uint32_t background, int* minX, int* maxX, int* minY, int* maxY) {
    int n = 0;
    *minX = *minY = 1 << 30;
    *maxX = *maxY = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.Get(x, y) != background) {
                ++n;
                *minX = std::min(*minX, x), *maxX = std::max(*maxX, x);
                *minY = std::min(*minY, y), *maxY = std::max(*maxY, y);
            }
    return n;
}

TEST_F(TextTest, FontsAdvanceFixedPitch) {
    struct Case {
        int label, full, cell;
    } cases[] = {{1, 16, 19}, {2, 12, 13}, {3, 20, 23}, {4, 24, 27}, {50, 16, 19}};
    for (const Case& c : cases) {
        Font* f = LabelFont(c.label);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->CellHeight(), c.cell) << c.label;
        EXPECT_EQ(f->TextWidth(SJ("あいう")), 3 * c.full) << c.label;
        EXPECT_EQ(f->TextWidth(SJ("Lv 1")), 4 * c.full / 2) << c.label;
        EXPECT_EQ(f->TextWidth(SJ("ＨＰ:99")), 2 * c.full + 3 * c.full / 2) << c.label;
    }
    // Label 5 is the exception: 48 pixels tall and proportional.
    EXPECT_EQ(LabelFont(5)->CellHeight(), 48);
    EXPECT_LT(LabelFont(5)->TextWidth("I"), LabelFont(5)->TextWidth("W"));  // proportional
}

TEST_F(TextTest, SolidTextFillsItsBoxAndInkStaysInside) {
    TCanvas& c = Form1->Image4.Canvas;
    c.brushColor = RGBColor(0, 0, 255);
    c.brushStyle = TBrushStyle::Solid;
    c.SetFont(Form1->Label2);
    const char* text = SJ("問題ですＡｇ＿");  // 7 full-width characters, one with a descender
    // The solid brush fills the whole text box in blue: 7 * 12 = 84 wide and 13 tall for Label2.
    // So the ink box must match it exactly, descender included.
    c.TextOut(100, 50, text);
    int minX, maxX, minY, maxY;
    InkColumns(c.picture(), 0, &minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(maxX, 100 + 7 * 12 - 1);
    EXPECT_EQ(minY, 50);
    EXPECT_EQ(maxY, 50 + 13 - 1);
    int white = 0;
    for (uint32_t px : c.picture().pixels) white += px == 0xFFFFFF;
    // SetFont resets the font colour to white, so white pixels are the glyphs.
    EXPECT_GT(white, 7 * 10);  // the glyphs themselves, in the font colour
}

TEST_F(TextTest, ClearBrushDrawsOnlyGlyphsInTheFontColour) {
    TCanvas& c = Form1->Image4.Canvas;
    c.SetFont(Form1->Label1);
    c.fontColor = RGBColor(255, 255, 0);
    c.brushStyle = TBrushStyle::Clear;
    c.brushColor = RGBColor(255, 0, 0);
    c.TextOut(10, 10, SJ("ＴＨＥ　ＥＮＤ"));
    int minX, maxX, minY, maxY;
    const int ink = InkColumns(c.picture(), 0, &minX, &maxX, &minY, &maxY);
    EXPECT_GT(ink, 0);
    // With the clear brush, the red brush colour must never appear: only black background or
    // yellow glyphs.
    for (uint32_t px : c.picture().pixels) ASSERT_TRUE(px == 0 || px == 0xFFFF00);
    EXPECT_GE(minY, 10);
    EXPECT_LE(maxY, 10 + 19 - 1);
}

TEST_F(TextTest, SetFontResetsColourToWhite) {
    TCanvas& c = Form1->Image4.Canvas;
    c.fontColor = RGBColor(255, 0, 0);
    c.SetFont(Form1->Label2);
    EXPECT_EQ(c.fontColor, clWhite);
    EXPECT_EQ(c.font, LabelFont(2));
}

}  // namespace
