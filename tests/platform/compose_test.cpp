/*
 * Tests the form's starting controls, how ComposeScreen stacks the screen image, the hero sprite
 * and the Image62 cover into one 576x384 picture, and the screenshot written as a PNG. Each test
 * starts from a freshly reset headless form.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/screenshot.h"
#include "support/headless.h"

namespace {

class Compose : public ::testing::Test {
 protected:
    void SetUp() override { zqtest::StartHeadless(); }
};

TEST_F(Compose, FreshFormHasTheGamesControls) {
    struct Case {
        const TImage* image;
        int w, h;
    } cases[] = {
        {&Form1->Image4, 576, 384},     {&Form1->Image3, 32, 32},       {&Form1->Image62, 576, 384},
        {&Form1->Image100, 1024, 1024}, {&Form1->Image101, 1024, 1024}, {&Form1->Image102, 1024, 1024},
        {&Form1->Image2, 256, 256},     {&Form1->Image1, 256, 256},     {&Form1->Image50, 32, 32},
        {&Form1->Image51, 32, 32},      {&Form1->Image52, 32, 32},      {&Form1->Image99, 96, 16},
        {&Form1->Image5, 256, 256},     {&Form1->Image66, 260, 280},
    };
    // Both the control's size and its picture's size must match.
    for (const Case& c : cases) {
        EXPECT_EQ(c.image->Width, c.w);
        EXPECT_EQ(c.image->Height, c.h);
        EXPECT_EQ(c.image->Picture.width, c.w);
        EXPECT_EQ(c.image->Picture.height, c.h);
    }
    EXPECT_TRUE(Form1->Image4.Visible);
    EXPECT_FALSE(Form1->Image3.Visible);
    EXPECT_TRUE(Form1->Image3.Transparent);
    EXPECT_EQ(Form1->Image3.Left, 192);
    EXPECT_EQ(Form1->Image3.Top, 128);
    EXPECT_EQ(Form1->Label2.font, LabelFont(2));
    EXPECT_EQ(Form1->Label50.font, LabelFont(50));
    EXPECT_TRUE(Form1->Timer1.Enabled);
    EXPECT_FALSE(Form1->Timer2.Enabled);
    EXPECT_EQ(Form1->Timer2.Interval, 500);
    // A fresh start also resets the virtual clock and tick count.
    EXPECT_EQ(Platform().Ticks(), 0);
    EXPECT_EQ(Platform().NowMs(), 0);
}

TEST_F(Compose, ShakenScreenSpriteKeyAndTitlePicture) {
    Form1->Image4.Picture.Resize(576, 384, 0x102030);
    // The enemy's blow moves the screen image; the uncovered edge is black.
    Form1->Image4.Left = 4;
    Form1->Image4.Top = -2;
    Picture& hero = Form1->Image3.Picture;
    hero.Resize(32, 32, 0xFF00FF);  // the bottom-left colour is the see-through one
    hero.Set(5, 6, 0xFFFF00);
    Form1->Image3.Visible = true;
    Picture out;
    ComposeScreen(*Form1, &out);
    ASSERT_EQ(out.width, 576);
    ASSERT_EQ(out.height, 384);
    // Image4 is moved 4 right and 2 up, so output column 3 and row 382 are uncovered. Output row
    // 381 shows source row 383, the last one.
    EXPECT_EQ(out.Get(3, 100), 0u);
    EXPECT_EQ(out.Get(4, 100), 0x102030u);
    EXPECT_EQ(out.Get(100, 381), 0x102030u);
    EXPECT_EQ(out.Get(100, 382), 0u);
    // Magenta pixels of the sprite at (192, 128) show the screen behind. Both its top-left corner
    // and its far corner (223, 159) are magenta.
    EXPECT_EQ(out.Get(192 + 5, 128 + 6), 0xFFFF00u);
    EXPECT_EQ(out.Get(192, 128), 0x102030u);
    EXPECT_EQ(out.Get(223, 159), 0x102030u);

    // A visible Image62 covers the whole screen image.
    Form1->Image62.Picture.Resize(576, 384, 0x405060);
    Form1->Image62.Visible = true;
    Form1->Image3.Visible = false;
    ComposeScreen(*Form1, &out);
    EXPECT_EQ(out.Get(0, 0), 0x405060u);
    EXPECT_EQ(out.Get(192 + 5, 128 + 6), 0x405060u);
}

TEST_F(Compose, ScreenshotIsAPngOfTheScreen) {
    const std::string path = ::testing::TempDir() + "/zq_shot_" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(zqtest::Screenshot(path));
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    auto be32 = [&](size_t at) {
        return (static_cast<uint8_t>(bytes[at]) << 24) | (static_cast<uint8_t>(bytes[at + 1]) << 16) |
               (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
    };
    // After the 8-byte signature, a 4-byte length and the "IHDR" tag, width and height are stored
    // big-endian at bytes 16 and 20.
    EXPECT_EQ(be32(16), 576);
    EXPECT_EQ(be32(20), 384);
    std::string error;
    // An unwritable path must fail and report an error.
    EXPECT_FALSE(WritePng(Form1->Image4.Picture, "/nonexistent-dir/x.png", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
