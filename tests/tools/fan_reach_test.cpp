// Whether a fan answer told on a page can be counted on: a small world with
// one person or sign for each way a page can be missed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/script_source.h"
#include "content/source_text.h"
#include "content/story_reach.h"
#include "support/script_block.h"
#include "support/text_lines.h"

namespace {

TEST(FanReach, TellsFairPagesFromMissableOnes) {
    // Map 2: a corridor from the start (54, 55) to the east; people stand
    // north of it, two signs lie in it, the second behind a wall that flag 43
    // opens.
    static uint8_t map[3][64][64];
    std::memset(map, 0x80, sizeof map);
    for (int x = 54; x <= 60; ++x) map[2][x][55] = 8;
    for (int s = 1; s <= 6; ++s) map[2][53 + s][54] = static_cast<uint8_t>(0x80 | (16 + s));
    map[2][54][56] = 33 + 32;  // a sign by the start
    map[2][60][56] = 0x80;     // the wall
    map[2][60][57] = 33 + 33;  // a sign behind it
    const std::pair<int, const char*> sources[] = {
        // a ring that never closes
        {1, "page 0\ntext あ\nprogress 1\npage 1\ntext い\nprogress 0\n"},
        // a first page that never comes back
        {2, "page 0\ntext う\nprogress 1\npage 1\ntext え\n"},
        // words that change once the optional fight is won
        {3, "page 0\nif flag 40 set goto 2\npage 1\ntext お\nprogress 0\npage 2\ntext か\nprogress 0\n"},
        // the optional fight
        {4, "page 0\ntext き\nflag 40 on\n"},
        // words that change once the late flag is set
        {5, "page 0\nif flag 43 set goto 2\npage 1\ntext く\nprogress 0\npage 2\ntext け\nprogress 0\n"},
        // the late deed
        {6, "page 0\ntext こ\nflag 43 on\nevent 17\n"},
        {32, "text さ\n"},
        {33, "text し\n"},
    };
    static std::vector<uint8_t> block = zqtest::EmptyScriptBlock();
    for (auto [s, text] : sources) ASSERT_TRUE(zqtest::CompileScriptInto(block, s, text));
    StoryWorld world;
    world.map = map;
    world.scripts = block.data();
    world.changes = {{43, 2, 60, 56, 8}};
    world.eventFlags = {{17, 43}};
    FanRules rules;
    rules.optionalFlags = {40};

    const std::vector<FanPlace> places = {{1, 0}, {1, 1}, {2, 0},  {2, 1},  {3, 1}, {3, 2},
                                          {5, 1}, {5, 2}, {32, 0}, {33, 0}, {1, 7}};
    const std::vector<std::string> verdicts = JudgeFanPlaces(world, rules, places);
    std::string text;
    for (size_t i = 0; i < places.size(); ++i)
        text += std::to_string(places[i].script) + ":" + std::to_string(places[i].label) + " " + verdicts[i] +
                "\n";
    EXPECT_EQ(text,
              "1:0 \n"
              "1:1 \n"
              "2:0 missed for good from progress 1 with {}\n"
              "2:1 \n"
              "3:1 missed for good from progress 0 with {flag 40}\n"
              "3:2 never shown before the late flag on a route without optional deeds\n"
              "5:1 missed for good from progress 0 with {flag 43}\n"
              "5:2 never shown before the late flag on a route without optional deeds\n"
              "32:0 \n"
              "33:0 its cell is not reached before the late flag without optional deeds\n"
              "1:7 no such page\n");
}

TEST(FanReach, PageWordsFillInItemNamesAndDropSpaces) {
    ErrorList errors;
    ScriptSource script;
    ParseScript("s.txt", Lines("page 3\ntext これは　\nitemname 8\nnl\nhero\ntext だ\nwait\n"), 1, &script,
                &errors);
    ASSERT_TRUE(errors.empty()) << errors.Text();
    static std::vector<uint8_t> block(64 * kScriptAreaSize);
    WriteScriptArea(script, block.data() + kScriptAreaSize);
    std::vector<std::string> names(64);
    std::string want, why;
    ASSERT_TRUE(ToSjis("羅針盤", &names[8], &why));
    ASSERT_TRUE(ToSjis("これは羅針盤だ", &want, &why));
    EXPECT_EQ(PageWords(block.data(), 1, 3, names), want);
    EXPECT_EQ(PageWords(block.data(), 1, 4, names), "");
}

}  // namespace
