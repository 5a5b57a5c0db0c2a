// Talks of the real world played through the script scene: the order in
// which people say things when the player does the story out of order, and
// the warning before every scripted fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "field/event_script.h"
#include "platform/form.h"
#include "support/game_driver.h"
#include "support/headless.h"
#include "world/autopilot.h"

namespace {

class StoryFlow : public ::testing::Test {
 protected:
    void SetUp() override {
        ASSERT_TRUE(game_.Start(zqtest::CopyRealData())) << game_.error();
        G.setting.soundOff = 1;
        zqtest::Autopilot pilot(game_, 100, 1);
        ASSERT_TRUE(pilot.NewGame(0, 0));
        fresh_ = std::make_unique<GameState>(G);
    }

    // A fresh game with these flags set and these key items in the bag.
    void Story(const std::vector<int>& flags, const std::vector<int>& items = {}) {
        G = *fresh_;
        for (int f : flags) G.myStatus.eventFlags[f / 8] |= static_cast<uint8_t>(1 << (f % 8));
        int place = 0;
        for (int item : items) G.myStatus.keyItems[place++] = item;
    }

    // One talk: the page its progress selects, read to its end. Returns the
    // scene the page leads to.
    int Talk(int script) {
        G.scriptNo = script;
        G.keyWait = 0;
        ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
        for (int i = 0; i < 20000 && G.scene == SCENE_SCRIPT; ++i) {
            if (G.keyWait == 1) FormKeyDown(VK_SPACE);
            game_.Tick();
        }
        return G.scene;
    }

    // The labels of the pages shown by this many talks in a row.
    std::vector<int> Heard(int script, int talks) {
        std::vector<int> pages;
        for (int i = 0; i < talks; ++i) {
            G.scriptNo = script;
            SelectPage();
            pages.push_back(G.myStatus.scriptProgress[script]);
            Talk(script);
        }
        return pages;
    }

    static bool Flag(int f) { return (G.myStatus.eventFlags[f / 8] >> (f % 8) & 1) != 0; }
    static bool Holds(int item) {
        for (int32_t k : G.myStatus.keyItems)
            if (k == item) return true;
        return false;
    }

    zqtest::GameDriver game_;
    std::unique_ptr<GameState> fresh_;
};

TEST_F(StoryFlow, EveryScriptedFightStartsOnTheTalkAfterItsWarning) {
    // ゴブリン親分, 大ダコ, ワスレーヌの影, 水竜, 岩石巨人, 雪男, 黒騎士, 魔王
    for (int script : {4, 10, 22, 23, 17, 26, 28, 29}) {
        Story({});
        EXPECT_EQ(Talk(script), SCENE_FIELD) << "script " << script << ": the first talk warns";
        EXPECT_EQ(Talk(script), SCENE_ENCOUNTER) << "script " << script << ": the second talk fights";
    }
}

TEST_F(StoryFlow, ToikakeIntroducesHimselfBeforeTakingTheScript) {
    // The walkthrough's own order: the script from 砂の海 is in the bag
    // when he is freed.
    Story({43}, {29});
    Talk(18);
    EXPECT_TRUE(Flag(53)) << "the letter to the emperor is written";
    EXPECT_TRUE(Holds(29)) << "the thanks come on the next talk";
    Talk(18);
    EXPECT_FALSE(Holds(29));
    EXPECT_TRUE(Flag(51));
}

TEST_F(StoryFlow, ToikakeHandsOverTheHoardOnlyWhereItCounts) {
    // Back with the pass: the giant's sword and mail, each only to a hero
    // who wears nothing stronger of its kind; once given, never again.
    struct Case {
        std::vector<int> flags;
        int weaponBefore, armourBefore;  // worn before the talk, or 0
        int weaponAfter, armourAfter;
    };
    const Case cases[] = {
        {{12, 43, 44, 53}, 0, 0, 33, 49},
        {{12, 43, 44, 53, 33}, 47, 0, 47, 49},
        {{12, 43, 44, 53, 32}, 0, 50, 33, 50},
        {{12, 43, 44, 53, 32, 33}, 47, 51, 47, 51},
    };
    for (const Case& c : cases) {
        Story(c.flags);
        if (c.weaponBefore) std::strcpy(G.myStatus.weaponName, G.gameData.itemName[c.weaponBefore]);
        if (c.armourBefore) std::strcpy(G.myStatus.armourName, G.gameData.itemName[c.armourBefore]);
        G.myStatus.scriptProgress[18] = 40;
        // The page read to its end, with a picture of the window that names
        // what was received when ZQ_SCREENSHOT_DIR is set.
        G.scriptNo = 18;
        G.keyWait = 0;
        ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
        for (int i = 0, waits = 0; i < 20000 && G.scene == SCENE_SCRIPT; ++i) {
            if (G.keyWait == 1) {
                if (++waits == 2 && std::getenv("ZQ_SCREENSHOT_DIR"))
                    zqtest::Screenshot(std::string(std::getenv("ZQ_SCREENSHOT_DIR")) + "/hoard-" +
                                       std::to_string(c.flags.size()) + ".png");
                FormKeyDown(VK_SPACE);
            }
            game_.Tick();
        }
        const char* weapon = c.weaponAfter ? G.gameData.itemName[c.weaponAfter] : "";
        const char* armour = c.armourAfter ? G.gameData.itemName[c.armourAfter] : "";
        EXPECT_STREQ(G.myStatus.weaponName, weapon) << c.flags.size() << " flags";
        EXPECT_STREQ(G.myStatus.armourName, armour) << c.flags.size() << " flags";
        std::strcpy(G.myStatus.weaponName, G.gameData.itemName[36]);
        for (int i = 0; i < 4; ++i) Talk(18);
        EXPECT_STREQ(G.myStatus.weaponName, G.gameData.itemName[36]) << "given once";
    }
}

TEST_F(StoryFlow, TheEmperorWaitsForToikakesLetter) {
    Story({43});
    Talk(19);
    EXPECT_FALSE(Holds(13)) << "freed, but the letter is not written yet";
    Talk(18);
    Talk(19);
    EXPECT_TRUE(Holds(13));
}

TEST_F(StoryFlow, MiraGivesTheCompassEvenAfterDontaIsFree) {
    Story({42});
    Talk(8);
    Talk(8);
    EXPECT_TRUE(Holds(8));
    EXPECT_TRUE(Flag(41));
}

TEST_F(StoryFlow, TheKingKnowsWhoIsStillMissing) {
    // Progress 29 follows the page that names トイカケ among the missing (the
    // rest of that news comes next, unless the witch fell in between).
    struct Case {
        std::vector<int> flags;
        bool namesToikakeMissing;
    };
    for (const Case& c : {Case{{40, 42}, true}, Case{{40, 42, 43}, false}, Case{{40, 43}, false}}) {
        Story(c.flags);
        G.myStatus.scriptProgress[0] = 1;
        Talk(0);
        EXPECT_EQ(G.myStatus.scriptProgress[0] == 29, c.namesToikakeMissing) << c.flags.size() << " flags";
    }
}

TEST_F(StoryFlow, LorePagesComeRoundAfterTheNews) {
    // The chancellor's troupe history and the librarian's name of the castle
    // at the end of the story, サクラ姫's fan talk once she has sent the hero
    // to ミラ: a talk that starts at a lore page's label shows it, lore pages
    // have no conditions.
    struct Case {
        int script;
        std::vector<int> flags;
        int item;
        std::vector<int> lorePages;
    };
    const Case cases[] = {
        {2, {40, 43, 46, 49}, 31, {3, 43, 47, 48}},
        {6, {41, 42}, 31, {42}},
        {16, {43, 49}, 11, {45}},
    };
    for (const Case& c : cases) {
        Story(c.flags, {c.item});
        std::vector<int> heard;
        for (int talk = 0; talk < 12; ++talk) {
            heard.push_back(G.myStatus.scriptProgress[c.script]);
            Talk(c.script);
        }
        for (int page : c.lorePages)
            EXPECT_TRUE(std::find(heard.begin(), heard.end(), page) != heard.end())
                << "script " << c.script << " page " << page;
    }
}

TEST_F(StoryFlow, PeopleFollowTheStoryInAnyOrder) {
    // Places the world leaves open in any order: メリアンの洞窟 and 水没魔道
    // before 山奥の洞窟, the lake dried before a visit back to the tundra.
    struct Case {
        const char* what;
        int script;
        int16_t progress;
        std::vector<int> flags;
        std::vector<int> says, never;
    };
    const Case cases[] = {
        {"the scholar king still points to 山奥 after the shadow", 15, 0, {45}, {2, 42, 46}, {7}},
        {"... and stops fearing for ルル once she is free", 15, 0, {45, 46}, {2, 42}, {46}},
        {"... also once トイカケ is back", 15, 0, {43, 45, 46}, {20}, {46, 7}},
        {"the shadow knows ルル is already free", 22, 42, {46}, {47}, {44}},
        {"the shadow names 水没魔道 while she is caught", 22, 42, {}, {44}, {47}},
        {"the emperor hears of the giant's fall", 19, 0, {43}, {6}, {4}},
        {"the lord of 村雨 knows the lake is dry", 24, 0, {2, 47, 0}, {22}, {21}},
        {"the king hears of ルル before the sword", 0, 1, {46}, {21}, {22}},
        {"... and once the sword is in hand", 0, 1, {46, 7, 33}, {22}, {21}},
    };
    for (const Case& c : cases) {
        Story(c.flags);
        G.myStatus.scriptProgress[c.script] = c.progress;
        const std::vector<int> heard = Heard(c.script, 6);
        auto has = [&](int page) { return std::find(heard.begin(), heard.end(), page) != heard.end(); };
        for (int page : c.says) EXPECT_TRUE(has(page)) << c.what << ": page " << page;
        for (int page : c.never) EXPECT_FALSE(has(page)) << c.what << ": page " << page;
    }
}

TEST_F(StoryFlow, DontaLeftInTheOctopusComesToTheShow) {
    // He is optional: the tunnel to アルカデア passes the 大ダコ by. The
    // witch's fall frees him too: from then on he stands in ファラウェイ like
    // one freed there, and ゼンベエ tells of it.
    Story({3, 48}, {31});
    G.myStatus.scriptProgress[29] = 42;
    Talk(29);
    EXPECT_TRUE(Flag(49));
    EXPECT_TRUE(Flag(42));
    EXPECT_TRUE(Flag(8)) << "the figure in ファラウェイ";
    EXPECT_TRUE(Flag(83));
    Story({49, 42, 8, 83}, {31});
    EXPECT_EQ(Heard(30, 2), (std::vector<int>{9, 10}));
    G.myStatus.scriptProgress[10] = 0;
    EXPECT_EQ(Heard(10, 1), (std::vector<int>{20})) << "his words after the end, not the octopus";
}

}  // namespace
