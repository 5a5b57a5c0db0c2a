// Pages of the talk scripts that no order of play can show, and gifts that
// come without a word: on small worlds built for each fault, and on the real
// world, whose map changes and passage events come from the game itself.
#include "content/story_reach.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/script_source.h"
#include "support/script_block.h"
#include "support/text_lines.h"
#include "world/real_story.h"

namespace {

TEST(StoryReach, FindsEachKindOfDeadPage) {
    // Map 2 only: the start, a short corridor and four people around it;
    // everything else is wall.
    static uint8_t map[3][64][64];
    std::memset(map, 0x80, sizeof map);
    for (auto [x, y] : {std::pair{54, 55}, {54, 54}, {55, 55}, {56, 55}, {56, 53}}) map[2][x][y] = 8;
    map[2][54][53] = 0x80 | (16 + 1);  // opened up by its own page (flag 2)
    map[2][53][54] = 0x80 | (16 + 2);  // asks about a flag nothing sets
    map[2][56][52] = 0x80 | (16 + 3);  // behind the wall at (56, 54), which flag 3 opens
    map[2][55][54] = 0x80 | (16 + 4);  // opens that wall, but only once flag 40 is set
    const char* sources[] = {
        nullptr,
        "page 0\ntext あ\nevent 10\nprogress 1\npage 1\ntext い\n",
        "page 0\nif flag 70 set goto 5\npage 1\ntext う\npage 5\ntext え\n",
        "page 0\nif flag 40 set goto 2\npage 1\ntext お\npage 2\ntext か\n",
        "page 0\nif flag 40 set goto 2\npage 1\ntext き\nflag 40 on\nprogress 0\npage 2\ntext く\nevent 11\n",
    };
    static std::vector<uint8_t> block = zqtest::EmptyScriptBlock();
    for (int s = 1; s <= 4; ++s) ASSERT_TRUE(zqtest::CompileScriptInto(block, s, sources[s]));
    StoryWorld world;
    world.map = map;
    world.scripts = block.data();
    world.changes = {{2, 2, 54, 53, 4}, {3, 2, 56, 54, 4}};
    world.eventFlags = {{10, 2}, {11, 3}};

    const std::vector<DeadPage> dead = FindDeadPages(world);
    EXPECT_EQ(DeadPagesText(dead),
              "script 1 page 1\n"   // after its person's cell became floor
              "script 2 page 5\n"   // its condition never holds
              "script 3 page 1\n")  // its person is reached only once flag 40 is set
        << "fixture";
}

TEST(StoryReach, EveryGiftSaysWhatTheHeroReceived) {
    const char* sources[] = {
        "page 0\ngive 8\nhero\ntext は\nitemname 8\ntext を　受け取った！\n",  // said
        "page 0\ngive 9\ntext あ\n",                                           // not a word
        "page 0\nhero\ntext は\nitemname 10\ngive 10\n",                       // named before it came
        "page 0\ngive 11\nhero\ntext は\nwait\nitemname 11\n",                 // the name on another screen
    };
    static std::vector<uint8_t> block = zqtest::EmptyScriptBlock();
    for (int s = 0; s < 4; ++s) ASSERT_TRUE(zqtest::CompileScriptInto(block, s, sources[s]));
    EXPECT_EQ(SilentGiftsText(FindSilentGifts(block.data())),
              "script 1 page 0 item 9\n"
              "script 2 page 0 item 10\n"
              "script 3 page 0 item 11\n");
}

TEST(StoryReach, EveryPageOfTheRealWorldCanBeShown) {
    // The real world with what the game itself does to it: the cells each
    // flag changes, the flag each passage event sets, the chests and drops.
    zqtest::RealStory story;
    ASSERT_TRUE(story.Load()) << story.error();
    const StoryWorld& world = story.world();
    ASSERT_GE(world.changes.size(), 10u);
    ASSERT_EQ(world.eventFlags.size(), 8u);

    EXPECT_EQ(DeadPagesText(FindDeadPages(world)), "");
    EXPECT_EQ(SilentGiftsText(FindSilentGifts(world.scripts)), "");
}

}  // namespace
