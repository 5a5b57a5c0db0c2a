// Pages of the talk scripts that no order of play can show, and gifts that
// come without a word: on small worlds built for each fault, and on the real
// world, whose map changes and passage events come from the game itself.
#include "content/story_reach.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "content/script_source.h"
#include "field/map_drawing.h"
#include "field/map_event.h"
#include "support/game_driver.h"
#include "support/script_block.h"
#include "support/text_lines.h"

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

std::string RealData() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "zq-story-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    for (const char* name : {"KT.DAT", "QZ.DAT", "pictures"})
        fs::copy(fs::path(ZQ_BIN_DIR) / name, fs::path(tmpl) / name, fs::copy_options::recursive);
    return tmpl + "/";
}

TEST(StoryReach, EveryPageOfTheRealWorldCanBeShown) {
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(RealData())) << game.error();
    G.setting.soundOff = 1;
    auto fresh = std::make_unique<uint8_t[]>(sizeof G.gameData.map);
    std::memcpy(fresh.get(), G.gameData.map, sizeof G.gameData.map);
    auto restore = [&] {
        std::memcpy(G.gameData.map, fresh.get(), sizeof G.gameData.map);
        std::memset(G.myStatus.eventFlags, 0, sizeof G.myStatus.eventFlags);
    };

    StoryWorld world;
    // What each flag does to the cells, as the game paints it.
    for (int f = 0; f < 128; ++f) {
        restore();
        G.myStatus.eventFlags[f / 8] = static_cast<uint8_t>(1 << (f % 8));
        RepaintMapChanges(1);
        for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y)
                    if (G.gameData.map[m][x][y] != fresh[m * 4096 + x * 64 + y])
                        world.changes.push_back({f, m, x, y, G.gameData.map[m][x][y]});
    }
    // Which flag each passage event sets, as the game runs it.
    for (int e = 10; e <= 17; ++e) {
        restore();
        G.eventNo = e;
        G.subStep = 0;
        SceneEvent();
        for (int f = 0; f < 128; ++f)
            if (G.myStatus.eventFlags[f / 8] >> (f % 8) & 1) world.eventFlags.push_back({e, f});
    }
    restore();
    ASSERT_GE(world.changes.size(), 10u);
    ASSERT_EQ(world.eventFlags.size(), 8u);
    // The lake and the locked door open with items, the robe and the holy
    // sword set theirs when their chests are opened.
    world.fieldFlags = {0, 3, 32, 33};
    world.map = G.gameData.map;
    world.scripts = G.scriptBlock;

    EXPECT_EQ(DeadPagesText(FindDeadPages(world)), "");
    EXPECT_EQ(SilentGiftsText(FindSilentGifts(G.scriptBlock)), "");
}

}  // namespace
