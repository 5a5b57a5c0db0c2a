// The game shell: records, scene switches and dispatch order, the key latch,
// the answer clock, the item panel's click grid and the program directory.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// The expected offsets are those of the record layout: the counter for item 2 at 0x44, keyItems[5]
// at 0x50 + 20, and MapCell(d, 1, 2, 3) at flat index 1 * 4096 + 2 * 64 + 3 = 4227. The last check
// pins scriptBlock at exactly 2 MiB (2097152 bytes).
TEST(Records, FieldsSitAtTheirFileOffsets) {
    MY_STATUS_ST s{};
    auto* base = reinterpret_cast<const unsigned char*>(&s);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&ItemCount(s, 2)) - base, 0x44);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&s.keyItems[5]) - base, 0x50 + 20);
    GAME_DATA_ST d{};
    EXPECT_EQ(&MapCell(d, 1, 2, 3) - &d.map[0][0][0], 1 * 4096 + 2 * 64 + 3);
    EXPECT_EQ(sizeof(GameState::scriptBlock), 2097152u);
}

// A second argument of -1 leaves returnScene as it was (SCENE_QUIZ here), while 0 sets it to
// SCENE_FIELD. Either way the key latch (keyCode, keyWait) and subStep start from zero in the new
// scene.
TEST(ChangeScene, KeepsOrSetsReturnSceneAndClearsTheLatch) {
    zqtest::StartHeadless();
    G.returnScene = SCENE_QUIZ;
    G.keyCode = 13;
    G.keyWait = 1;
    G.subStep = 7;
    ChangeScene(SCENE_MENU, -1);
    EXPECT_EQ(G.scene, SCENE_MENU);
    EXPECT_EQ(G.returnScene, SCENE_QUIZ);
    EXPECT_EQ(G.keyCode, 0);
    EXPECT_EQ(G.keyWait, 0);
    EXPECT_EQ(G.subStep, 0);
    ChangeScene(SCENE_TITLE, 0);
    EXPECT_EQ(G.returnScene, SCENE_FIELD);
}

std::vector<int> g_ran;
// When non-negative, the next handler to run switches to this scene once and resets it to -1, so
// each test makes at most one switch.
int32_t g_switchTo = -1;

// The switch happens inside the running handler, as a real scene's step would do it, so the tests
// see how DispatchScene reacts to a scene changing under it.
void Record(int scene) {
    g_ran.push_back(scene);
    if (g_switchTo >= 0) {
        int32_t next = g_switchTo;
        g_switchTo = -1;
        ChangeScene(next, -1);
    }
}
void Event() { Record(SCENE_EVENT); }
void Field() { Record(SCENE_FIELD); }
void Quiz() { Record(SCENE_QUIZ); }
void Script() { Record(SCENE_SCRIPT); }
void Title() { Record(SCENE_TITLE); }

// Puts recorders in place of the five real handlers and keeps what OverrideSceneHandler returned,
// so that TearDown can put the real handlers back and later tests run the real scenes.
class Dispatch : public ::testing::Test {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        g_ran.clear();
        g_switchTo = -1;
        saved_[0] = OverrideSceneHandler(SCENE_EVENT, Event);
        saved_[1] = OverrideSceneHandler(SCENE_FIELD, Field);
        saved_[2] = OverrideSceneHandler(SCENE_QUIZ, Quiz);
        saved_[3] = OverrideSceneHandler(SCENE_SCRIPT, Script);
        saved_[4] = OverrideSceneHandler(SCENE_TITLE, Title);
    }
    void TearDown() override {
        OverrideSceneHandler(SCENE_EVENT, saved_[0]);
        OverrideSceneHandler(SCENE_FIELD, saved_[1]);
        OverrideSceneHandler(SCENE_QUIZ, saved_[2]);
        OverrideSceneHandler(SCENE_SCRIPT, saved_[3]);
        OverrideSceneHandler(SCENE_TITLE, saved_[4]);
    }
    void (*saved_[5])() = {};
};

// Event's handler switches to Field, and Field then runs within the same DispatchScene call, so
// g_ran holds both scenes in that order.
TEST_F(Dispatch, ASwitchToALaterSceneRunsItInTheSameTick) {
    G.scene = SCENE_EVENT;
    g_switchTo = SCENE_FIELD;
    DispatchScene();
    EXPECT_EQ(g_ran, (std::vector<int>{SCENE_EVENT, SCENE_FIELD}));
}

// Script's handler switches to Field, but Field does not run in this call; only G.scene has
// changed, and Field waits for the next dispatch.
TEST_F(Dispatch, ASwitchToAnEarlierSceneWaitsForTheNextTick) {
    G.scene = SCENE_SCRIPT;
    g_switchTo = SCENE_FIELD;
    DispatchScene();
    EXPECT_EQ(g_ran, (std::vector<int>{SCENE_SCRIPT}));
    EXPECT_EQ(G.scene, SCENE_FIELD);
}

// Scenes 4, 12 and -1 have no handler: no recorder runs, yet each Timer1Timer still adds one to
// frameCount and leaves Timer1 enabled.
TEST_F(Dispatch, UnknownScenesRunNothingButTheTickStillCounts) {
    Form1->Timer1.Interval = 28;
    for (int32_t scene : {4, 12, -1}) {
        G.scene = scene;
        int before = G.frameCount;
        Timer1Timer();
        EXPECT_TRUE(g_ran.empty());
        EXPECT_EQ(G.frameCount, before + 1);
        EXPECT_TRUE(Form1->Timer1.Enabled);
    }
}

// FormKeyDown stores a key only while keyWait is 1 and clears keyWait when it does. A key arriving
// after that, before any scene has read the first, wipes keyCode back to 0.
TEST(KeyLatch, StoresOnlyWhileASceneWaitsAndASecondKeyErasesTheFirst) {
    zqtest::StartHeadless();
    FormKeyDown(VK_RETURN);
    EXPECT_EQ(G.keyCode, 0);  // nobody waited
    G.keyWait = 1;
    FormKeyDown(VK_RETURN);
    EXPECT_EQ(G.keyCode, VK_RETURN);
    EXPECT_EQ(G.keyWait, 0);
    FormKeyDown(VK_SPACE);  // Enter then Space before the next tick: no key at all
    EXPECT_EQ(G.keyCode, 0);
}

// Timer2Timer counts answerTime down by one per call. Reaching 0 (2 → 0) keeps Timer2 running;
// only going below zero (1 → -1) disables it.
TEST(AnswerClock, StopsOnlyWhenTheTimeFallsBelowZero) {
    zqtest::StartHeadless();
    Form1->Timer2.Enabled = true;
    G.answerTime = 2;
    Timer2Timer();
    EXPECT_EQ(G.answerTime, 0);
    EXPECT_TRUE(Form1->Timer2.Enabled);
    G.answerTime = 1;
    Timer2Timer();
    EXPECT_EQ(G.answerTime, -1);
    EXPECT_FALSE(Form1->Timer2.Enabled);
}

// Item 1 is a consumable with a count of 0, and item 40 is key item slot 0. The cases probe both
// edges of a cell: x 438 and 470 and y 260 and 292 hit the first cell, while 437, 471 and 293 miss
// it. At (438, 300) the cell of the key item is hit, and 478 misses it.
TEST(ItemPanel, ClickGridHonoursBothEndsOfACell) {
    zqtest::StartHeadless();
    std::snprintf(G.gameData.itemName[1], 32, "%s", SJ("薬草"));
    std::snprintf(G.gameData.itemName[40], 32, "%s", SJ("鉄の剣"));
    ItemCount(G.myStatus, 1) = 0;
    G.myStatus.keyItems[0] = 40;
    struct Case {
        int x, y;
        bool box;
        const char* contains;
    } cases[] = {
        {438, 260, true, "薬草"},   {470, 292, true, "薬草"}, {471, 270, false, ""}, {477, 270, false, ""},
        {438, 300, true, "鉄の剣"}, {478, 300, false, ""},    {437, 260, false, ""}, {470, 293, false, ""},
    };
    // An empty string means no box at that point; a non-empty one must name the item of the cell.
    for (const Case& c : cases) {
        std::string text = ItemInfoText(c.x, c.y);
        EXPECT_EQ(!text.empty(), c.box) << c.x << "," << c.y;
        if (c.box) {
            EXPECT_NE(SjisToUtf8(text).find(c.contains), std::string::npos);
        }
    }
    // A consumable with none left still shows its box, with the count 0.
    EXPECT_NE(SjisToUtf8(ItemInfoText(440, 262)).find(" 0個"), std::string::npos);
}

// The result is everything up to and including the last '/' or '\\'. A bare name with neither
// separator gives an empty string.
TEST(ProgramDirectory, KeepsTheTrailingSeparatorOrIsEmpty) {
    EXPECT_EQ(ProgramDirectory("/usr/games/zentoquest"), "/usr/games/");
    EXPECT_EQ(ProgramDirectory("C:\\Games\\ZQ\\zq.exe"), "C:\\Games\\ZQ\\");
    EXPECT_EQ(ProgramDirectory("zentoquest"), "");
}

}  // namespace
