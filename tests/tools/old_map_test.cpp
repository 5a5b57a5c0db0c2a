// The old map of the field menu: map 0 at 4 pixels a cell, each cell the
// average of its 16 x 16 picture, at most 16 colours.
#include <gtest/gtest.h>

#include <set>

#include "content/content_build.h"

namespace {

TEST(OldMap, CellsAreTheAverageOfTheirTiles) {
    // Two colours in a checker average to their mean.
    Picture map0 = BlankPicture(1024, 1024, 0x000000);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) map0.Set(16 * 3 + x, 16 * 2 + y, (x + y) % 2 ? 0xFF0000 : 0x0000FF);
    Picture old = MakeOldMap(map0);
    ASSERT_EQ(old.w, 256);
    ASSERT_EQ(old.h, 256);
    EXPECT_EQ(old.At(12, 8), 0x800080u);  // cell (3, 2)
    EXPECT_EQ(old.At(15, 11), 0x800080u);
    EXPECT_EQ(old.At(16, 8), 0x000000u);
}

TEST(OldMap, ManyColoursAreReducedToSixteen) {
    Picture map0 = BlankPicture(1024, 1024);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            map0.Set(
                x, y,
                static_cast<uint32_t>((x / 16) * 4) << 16 | static_cast<uint32_t>((y / 16) * 4) << 8 | 0x40);
    Picture old = MakeOldMap(map0);
    std::set<uint32_t> colours(old.px.begin(), old.px.end());
    EXPECT_EQ(colours.size(), 16u);
    // The reduction keeps the picture's layout: dark top-left, bright bottom-right.
    EXPECT_LT(old.At(0, 0) >> 16, old.At(255, 255) >> 16);
    EXPECT_LT((old.At(0, 0) >> 8) & 0xFF, (old.At(255, 255) >> 8) & 0xFF);
}

}  // namespace
