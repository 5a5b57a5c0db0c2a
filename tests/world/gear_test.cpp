// Gear is worn the moment it is received, in place of what was worn: no
// chest, gift or drop may come, in any order the maps allow, after a
// stronger item of its kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/script_source.h"
#include "content/story_reach.h"
#include "support/script_block.h"
#include "support/text_lines.h"
#include "world/real_story.h"

namespace {

TEST(Gear, FindsEverySourceThatCanComeAfterAStrongerOne) {
    // Map 2 only: the start, two chests and four people along a corridor.
    static uint8_t map[3][64][64];
    std::memset(map, 0x80, sizeof map);
    for (int x = 50; x <= 58; ++x) map[2][x][55] = 8;
    map[2][55][55] = 'a';  // a +4 blade, open at any time
    map[2][56][55] = 'b';  // the +12 blade, which sets flag 33
    for (int s = 1; s <= 4; ++s) map[2][50 + s][54] = static_cast<uint8_t>(0x80 | (16 + s));
    const char* sources[] = {
        nullptr,
        // a keepsake for a hero without the +12 blade, but the +4 one may be worn
        "page 0\nif flag 33 set goto 5\npage 1\ngive 32\nhero\ntext は\nitemname 32\ntext を　受け取った！\n"
        "progress 5\npage 5\ntext あ\n",
        // a keepsake for anybody
        "page 0\ngive 34\nhero\ntext は\nitemname 34\ntext を　受け取った！\nprogress 1\npage 1\ntext い\n",
        // the +10 robe, which marks itself with flag 60
        "page 0\ngive 50\nflag 60 on\nhero\ntext は\nitemname 50\ntext を　受け取った！\nprogress 1\n"
        "page 1\ntext う\n",
        // the +15 coat, only once the robe is worn: the robe never comes after it
        "page 0\nif flag 60 set goto 2\npage 1\ntext え\nprogress 0\npage 2\ngive 51\nhero\ntext は\n"
        "itemname 51\ntext を　受け取った！\nprogress 3\npage 3\ntext お\n",
    };
    static std::vector<uint8_t> block = zqtest::EmptyScriptBlock();
    for (int s = 1; s <= 4; ++s) ASSERT_TRUE(zqtest::CompileScriptInto(block, s, sources[s]));
    StoryWorld world;
    world.map = map;
    world.scripts = block.data();
    world.gearBonus.assign(64, 0);
    world.gearBonus[33] = 4, world.gearBonus[47] = 12, world.gearBonus[50] = 10, world.gearBonus[51] = 15;
    world.chestItems = {33, 47};
    world.chestItemFlags = {{47, 33}};
    world.fieldFlags = {33};

    EXPECT_EQ(GearLossesText(FindGearLosses(world)),
              "chest a item 33 after chest b item 47\n"            // a chest cannot wait its turn
              "script 1 page 1 item 32 after chest a item 33\n"    // guarded against one blade only
              "script 2 page 0 item 34 after chest a item 33\n"    // not guarded at all
              "script 2 page 0 item 34 after chest b item 47\n");  // the robe and the coat keep their order

    // A drop is a chest that never runs out.
    world.dropItems = {49};
    world.gearBonus[49] = 4;
    const std::string withDrop = GearLossesText(FindGearLosses(world));
    EXPECT_NE(withDrop.find("drop item 49 after script 3 page 0 item 50\n"), std::string::npos) << withDrop;
}

TEST(Gear, NothingInTheRealWorldIsWornOverSomethingStronger) {
    zqtest::RealStory story;
    ASSERT_TRUE(story.Load()) << story.error();
    EXPECT_EQ(GearLossesText(FindGearLosses(story.world())), "");
}

}  // namespace
