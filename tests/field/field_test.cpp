// Walking, examining, warps, encounters and the map events, on a small world
// built in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "field/walk.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// Each test starts headless on map 0 at cell (30,30) in the field scene. The encounter countdown
// starts at 1000, far above the largest per-step drop (12) that the tests check, so walking tests
// never meet an enemy by chance.
class Field : public ::testing::Test {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        // Three open maps of plain ground inside a blocked border.
        for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y)
                    G.gameData.map[m][x][y] = (x == 0 || y == 0 || x == 63 || y == 63) ? 0x80 : 0;
        G.myStatus.level = 5;
        G.myStatus.hp = 10;
        G.myStatus.maxHp = 20;
        G.myStatus.mp = 1;
        G.myStatus.maxMp = 9;
        Place(0, 30, 30);
        G.encounterCount = 1000;
        ChangeScene(SCENE_FIELD, -1);
    }
    void Place(int map, int x, int y) {
        G.mapNo = map;
        G.heroX = x;
        G.heroY = y;
        // The view is set so the hero is drawn 96 and 64 pixels from its corner; for (30,30) that
        // gives viewX 384 and viewY 416. Tests that place the hero elsewhere rely on this to match
        // what a finished step leaves.
        G.viewX = 16 * x - 96;
        G.viewY = 16 * y - 64;
    }
    void Cell(int map, int x, int y, int value) { G.gameData.map[map][x][y] = static_cast<uint8_t>(value); }
    // One frame: the key (if any) arrives before the tick, as a player's would.
    void Tick(int key = 0) {
        if (key) FormKeyDown(key);
        Timer1Timer();
    }
    // A waiting step asks for the key on one frame and takes it on the next.
    void Confirm(int key = VK_SPACE) {
        Tick();
        Tick(key);
    }
    // The key frame already runs the first of the step's eight frames, so seven more ticks finish
    // the step and return to the field.
    void Walk(int key) {
        Tick();  // the field asks for a key
        Tick(key);
        for (int i = 0; i < 7; ++i) Tick();
    }
};

TEST_F(Field, ABlockedStepKeepsTheKeyLatched) {
    // With the cell below blocked, pressing down changes neither the scene nor heroY. keyCode
    // still holds VK_DOWN afterwards instead of being cleared.
    Cell(0, 30, 31, 0x80);
    Tick();
    Tick(VK_DOWN);
    Tick();
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(G.heroY, 30);
    EXPECT_EQ(G.keyCode, VK_DOWN);
}

TEST_F(Field, AStepTakesEightFramesAndKeysDuringItAreLost) {
    Tick();
    Tick(VK_RIGHT);
    EXPECT_EQ(G.scene, SCENE_WALK);
    EXPECT_EQ(G.heroX, 31);
    // The view moves 2 pixels a frame, so eight frames cover one 16-pixel cell. VK_LEFT arrives
    // mid-step and is dropped: keyCode is 0 and heroX is still 31 after the next field frame.
    EXPECT_EQ(G.viewX, 30 * 16 - 96 + 2);  // the first walk tick ran in the same frame
    Tick(VK_LEFT);
    for (int i = 0; i < 6; ++i) Tick();
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(G.viewX, 31 * 16 - 96);
    EXPECT_EQ(G.keyCode, 0);
    EXPECT_EQ(G.myStatus.steps, 1);
    Tick();
    EXPECT_EQ(G.heroX, 31);
}

TEST_F(Field, ExamineOrderOwnCellThenNeighboursLeftRightUpDown) {
    // Columns: the hero's own cell, then the cells to the left, right, up and down, the event
    // cooldown, then the expected scene and scriptNo. The rows show that a neighbour value picks
    // script value minus 16 with the 0x80 bit ignored (0x80|17 gives 1, 0x80|47 gives 31). The
    // left neighbour wins over the others. A cooldown of 9 stops neighbour scripts, but the own
    // cell still opens a chest.
    struct Case {
        int own;
        int left, right, up, down;
        int cooldown;
        int scene, scriptNo;
    } cases[] = {
        {'a', 16, 0, 0, 0, 0, SCENE_TREASURE, -1},      {'C', 16, 0, 0, 0, 0, SCENE_SCRIPT, 34},
        {0, 0x80 | 17, 18, 19, 20, 0, SCENE_SCRIPT, 1}, {0, 0, 18, 19, 20, 0, SCENE_SCRIPT, 2},
        {0, 0, 0, 19, 20, 0, SCENE_SCRIPT, 3},          {0, 0, 0, 0, 0x80 | 47, 0, SCENE_SCRIPT, 31},
        {0, 16, 0, 0, 0, 9, SCENE_FIELD, -1},           {'b', 16, 0, 0, 0, 9, SCENE_TREASURE, -1},
    };
    for (const Case& c : cases) {
        // The fixture's SetUp runs only once per TEST_F, so each row calls it again to reset the
        // map and the hero.
        SetUp();
        Cell(0, 30, 30, c.own);
        Cell(0, 29, 30, c.left);
        Cell(0, 31, 30, c.right);
        Cell(0, 30, 29, c.up);
        Cell(0, 30, 31, c.down);
        G.eventCooldown = c.cooldown;
        // -1 shows whether any script was chosen. keyWait 1 plus a queued Space lets one
        // SceneField call take the key without a frame that asks for it.
        G.scriptNo = -1;
        G.keyWait = 1;
        FormKeyDown(VK_SPACE);
        SceneField();
        EXPECT_EQ(G.scene, c.scene) << c.own << " " << c.left;
        EXPECT_EQ(G.scriptNo, c.scriptNo);
        if (c.scene != SCENE_FIELD) {
            EXPECT_EQ(G.returnScene, SCENE_FIELD);
        }
    }
}

TEST_F(Field, TheLakeShoreRunsTheHintOrDrainsTheLake) {
    // A 3x3 lake of blocked cells with a different centre at (22,41). The hero stands at (22,43)
    // and faces (22,42) when examining upwards.
    for (int x = 21; x <= 23; ++x)
        for (int y = 40; y <= 42; ++y) Cell(0, x, y, 0x80 | 1);
    Cell(0, 22, 41, 0x80 | 9);
    Place(0, 22, 43);
    Tick();
    Tick(VK_RETURN);
    EXPECT_EQ(G.scene, SCENE_EVENT);
    EXPECT_EQ(G.eventNo, 3);
    Tick();  // the hint is shown
    Confirm();
    EXPECT_EQ(G.scene, SCENE_FIELD);

    // With item 10 in slots 1 and 4, the same examine runs event 1 instead of the hint. It sets
    // flag 0, empties both slots and turns (22,42) into plain cell 1, so the walk up then
    // succeeds.
    G.myStatus.keyItems[1] = 10;
    G.myStatus.keyItems[4] = 10;
    Tick(VK_SPACE);
    EXPECT_EQ(G.eventNo, 1);
    Tick();
    Confirm();  // the first message
    Tick();     // the lake drains
    EXPECT_EQ(TestFlag(0), 1);
    EXPECT_EQ(G.myStatus.keyItems[1], 0);
    EXPECT_EQ(G.myStatus.keyItems[4], 0);
    EXPECT_EQ(G.gameData.map[0][22][42], 1);
    EXPECT_EQ(G.gameData.map[0][22][41], 0x89);
    Confirm();
    EXPECT_EQ(G.scene, SCENE_FIELD);
    Walk(VK_UP);
    EXPECT_EQ(G.heroY, 42);
}

TEST_F(Field, TheLockedDoorNeedsTheKey) {
    // Without item 28 the examine leaves the hero in the field. With it, event 2 passes two waits
    // and rewrites the door cell to 4, which can be walked through.
    Cell(1, 12, 57, 0x80);
    Place(1, 12, 58);
    Tick();
    Tick(VK_SPACE);
    EXPECT_EQ(G.scene, SCENE_FIELD);
    G.myStatus.keyItems[0] = 28;
    Tick();
    Tick(VK_SPACE);
    EXPECT_EQ(G.eventNo, 2);
    Tick();
    Confirm();
    Tick();
    Confirm();
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(G.gameData.map[1][12][57], 4);
    Walk(VK_UP);
    EXPECT_EQ(G.heroY, 57);
}

TEST_F(Field, PassageEventsReturnToTheFieldWhateverTheReturnScene) {
    G.gameData.map[1][22][8] = 0x80;
    G.eventNo = 10;
    // Both the real event 10 and the unknown number 55 return to the field, even though the return
    // scene given is the quiz.
    ChangeScene(SCENE_EVENT, SCENE_QUIZ);
    Tick();
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(TestFlag(2), 1);
    EXPECT_EQ(G.gameData.map[1][22][8], 4);
    G.eventNo = 55;  // not an event of the game
    ChangeScene(SCENE_EVENT, SCENE_QUIZ);
    Tick();
    EXPECT_EQ(G.scene, SCENE_FIELD);
}

TEST_F(Field, WarpsKeepThePositionSetPlaceAndZoneAndHealInCastles) {
    // The warp cells are set on both maps at the same coordinates, so the hero lands where he
    // left. Each arrival is checked for map, place name and zone. The castle arrival also refills
    // HP and MP, turns the ring off and counts no step.
    Cell(0, 56, 58, 127);
    Cell(2, 56, 58, 127);
    Place(0, 56, 57);
    G.ringActive = 1;
    Walk(VK_DOWN);
    EXPECT_EQ(G.mapNo, 2);
    EXPECT_EQ(G.heroX, 56);
    EXPECT_EQ(G.heroY, 58);
    EXPECT_EQ(SjisToUtf8(G.myStatus.placeName), "ロゼレア城");
    EXPECT_EQ(G.myStatus.hp, 20);
    EXPECT_EQ(G.myStatus.mp, 9);
    EXPECT_EQ(G.ringActive, 0);
    EXPECT_EQ(G.myStatus.steps, 0);  // a warp step is not counted

    Cell(2, 14, 32, 127);
    Cell(0, 14, 32, 127);
    Place(2, 14, 31);
    Walk(VK_DOWN);
    EXPECT_EQ(G.mapNo, 0);
    EXPECT_EQ(SjisToUtf8(G.myStatus.placeName), "アルカデア大陸");
    EXPECT_EQ(G.zoneNo, 4);
    EXPECT_EQ(G.myStatus.savedZone, 4);

    Cell(0, 12, 55, 9);
    Cell(1, 12, 55, 9);
    Place(0, 12, 54);
    Walk(VK_DOWN);
    EXPECT_EQ(G.mapNo, 1);
    EXPECT_EQ(G.zoneNo, 10);
}

TEST_F(Field, TerrainWeightsLowerTheEncounterCountdown) {
    struct Case {
        // Columns: map, zone, cell under the hero, expected countdown drop. For example {1, 10, 4,
        // 12} takes the countdown from 100 to 88. The same cell 1 drops 2 on map 0 but 0 on map 2.
        int map, zone, cell, drop;
    } cases[] = {
        {0, 0, 0, 0}, {0, 0, 1, 2}, {0, 0, 2, 3}, {0, 0, 3, 4},  {0, 0, 5, 4},   {0, 0, 7, 2},
        {1, 3, 4, 3}, {1, 3, 6, 5}, {1, 3, 7, 6}, {1, 10, 0, 9}, {1, 10, 4, 12}, {2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        Place(c.map, 20, 20);
        G.zoneNo = c.zone;
        Cell(c.map, 20, 20, c.cell);
        G.encounterCount = 100;
        EXPECT_EQ(AfterStep(), SCENE_FIELD);
        EXPECT_EQ(G.encounterCount, 100 - c.drop) << c.map << " " << c.cell;
    }
}

TEST_F(Field, TheRegenerationItemHealsOnSteps4_14_24) {
    // Key item 9 in slot 2 heals 1 HP on three of the first 25 steps: 10 becomes 13. The second
    // part starts at full HP and checks that HP stays at maxHp 20.
    G.myStatus.keyItems[2] = 9;
    G.myStatus.hp = 10;
    for (int step = 1; step <= 25; ++step) AfterStep();
    EXPECT_EQ(G.myStatus.hp, 13);
    G.myStatus.hp = 20;
    G.myStatus.steps = 33;
    AfterStep();
    EXPECT_EQ(G.myStatus.hp, 20);  // never above the maximum
}

TEST_F(Field, TheRingSuppressesWeakerEnemiesAfterRefillingTheCountdown) {
    // Both zone-0 enemies are set to level 1, below the hero's 5. With the ring on, the countdown
    // reaching zero is refilled to 28..45 and no battle starts. Without the ring, the same step
    // picks enemy 1 or 2.
    G.gameData.enemy[1].level = 1;
    G.gameData.enemy[2].level = 1;
    G.zoneNo = 0;
    G.ringActive = 1;
    G.encounterCount = 1;
    Cell(0, 30, 30, 1);
    EXPECT_EQ(AfterStep(), SCENE_FIELD);
    EXPECT_EQ(G.enemyNo, kNoBattle);
    EXPECT_GE(G.encounterCount, 28);
    EXPECT_LE(G.encounterCount, 45);
    G.ringActive = 0;
    G.encounterCount = 1;
    EXPECT_EQ(AfterStep(), SCENE_ENCOUNTER);
    EXPECT_TRUE(G.enemyNo == 1 || G.enemyNo == 2);
}

TEST_F(Field, PickEnemyHonoursFixedRowsAndScriptedBattles) {
    Place(0, 15, 20);
    Cell(0, 15, 20, 3);
    G.zoneNo = 4;
    // In zone 4, cell 3 always gives enemy 10 and cell 5 gives one of 13..16. With argument 1,
    // each scriptedBattle code maps to the fixed enemy in the table, ignoring the cell.
    PickEnemy(0);
    EXPECT_EQ(G.enemyNo, 10);
    Cell(0, 15, 20, 5);
    PickEnemy(0);
    EXPECT_GE(G.enemyNo, 13);
    EXPECT_LE(G.enemyNo, 16);
    const int codes[][2] = {{97, 61}, {99, 62}, {98, 63}, {1, 27}, {2, 25}, {3, 60}, {4, 24}, {5, 26}};
    for (const auto& c : codes) {
        G.scriptedBattle = c[0];
        PickEnemy(1);
        EXPECT_EQ(G.enemyNo, c[1]);
    }
}

}  // namespace
