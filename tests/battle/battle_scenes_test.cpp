/*
 * Tests that drive the battle scenes one call at a time on the headless form: the encounter's keys
 * and flight roll, the enemy turn's shake and defeat, the victory keys, and the level-up and
 * reward rules. Each test sets G's scene, subStep and keyCode by hand and calls the scene function
 * directly, so one call stands for one frame of the tick, and loops stand for many. Random rolls
 * are pinned with a seed that FindSeed picks by a predicate on the draw. BattleSceneTest starts a
 * fresh headless game; VictoryTest only resets the game state and names two items.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/game_state.h"
#include "battle/battle_common.h"
#include "battle/encounter.h"
#include "battle/enemy_turn.h"
#include "battle/experience.h"
#include "battle/victory.h"
#include "battle_test_support.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "platform/form.h"
#include "support/headless.h"

using battletest::FindSeed;
using battletest::LocalRand;
using battletest::SetText;

namespace {

// Enemy 7 starts at its full 100 hp and level 5; the hero is level 2 with full 30 hp and 9 mp.
// Later tests rely on these: a revival must give back 30 hp and 9 mp.
class BattleSceneTest : public ::testing::Test {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        G.enemyNo = 7;
        Enemy().maxHp = 100;
        Enemy().level = 5;
        G.enemyHp = 100;
        G.myStatus.level = 2;
        G.myStatus.hp = G.myStatus.maxHp = 30;
        G.myStatus.mp = G.myStatus.maxMp = 9;
    }
    // A reference into the data table for the current enemyNo, so a test that changes G.enemyNo
    // edits the new enemy's row.
    ENEMY_ST& Enemy() { return G.gameData.enemy[G.enemyNo]; }
};

// Each case fixes FlightChance for a pair of levels, then plays subStep 84 with chosen draws:
// subStep 100 means the escape worked, 85 that it failed.
TEST_F(BattleSceneTest, FlightOdds) {
    const struct {
        int16_t hero, enemy;
        int32_t chance;
    } cases[] = {{12, 5, 100}, {5, 14, 50}, {5, 15, 25}, {1, 99, 100}, {20, 20, 50}, {1, 50, 25}};
    for (const auto& c : cases) {
        EXPECT_EQ(FlightChance(c.hero, c.enemy), c.chance) << c.hero << " vs " << c.enemy;
        G.myStatus.level = c.hero;
        Enemy().level = c.enemy;
        // The roll succeeds up to the chance itself: 26, 51 or 100 in 100.
        for (int32_t draw : {0, c.chance, c.chance + 1, 99}) {
            // A draw of Next() % 100 lies in 0..99, so for a chance of 100 both 100 and 101 are
            // skipped and only 0 and 99 are tried, each succeeding.
            if (draw > 99) continue;
            G.scene = SCENE_ENCOUNTER;
            G.subStep = 84;
            // The seed must be set before SceneEncounter, which makes the roll. For a chance of
            // 25, a draw of 25 gives subStep 100 and a draw of 26 gives 85.
            SeedRandom(FindSeed([&](LocalRand& r) { return r.Next() % 100 == draw; }));
            SceneEncounter();
            EXPECT_EQ(G.subStep, draw <= c.chance ? 100 : 85)
                << c.hero << " vs " << c.enemy << " draw " << draw;
        }
    }
}

// subStep 66 waits for a command: 0x31 or keypad 0x61 fights, 0x32 or keypad 0x62 moves to subStep
// 67, and other keys leave the wait as it was. Every key is consumed.
TEST_F(BattleSceneTest, FightAndFleeKeys) {
    const struct {
        int32_t key, subStepAfter, scene;
    } cases[] = {{0x31, 0, SCENE_QUIZ},       {0x61, 0, SCENE_QUIZ},       {0x32, 67, SCENE_ENCOUNTER},
                 {0x62, 67, SCENE_ENCOUNTER}, {0x33, 66, SCENE_ENCOUNTER}, {13, 66, SCENE_ENCOUNTER}};
    for (const auto& c : cases) {
        G.scene = SCENE_ENCOUNTER;
        G.subStep = 66;
        G.keyCode = c.key;
        // Non-zero values, so the exp backup and the reset of the question count show when the
        // fight starts.
        G.myStatus.exp = 77;
        G.questionsThisBattle = 5;
        SceneEncounter();
        EXPECT_EQ(G.scene, c.scene) << "key " << c.key;
        EXPECT_EQ(G.subStep, c.subStepAfter) << "key " << c.key;
        EXPECT_EQ(G.keyCode, 0);
        if (c.scene == SCENE_QUIZ) {
            EXPECT_EQ(G.statusBackup.exp, 77);
            EXPECT_EQ(G.questionsThisBattle, 0);
        }
    }
}

// A failed flight at subStep 85 plays out until the enemy turn, which strikes for the enemy's
// level: 30 against 25 hp leaves exactly 0, not a negative value.
TEST_F(BattleSceneTest, FailedFlightStrikesWithTheEnemyLevel) {
    Enemy().level = 30;
    G.myStatus.hp = 25;
    G.scene = SCENE_ENCOUNTER;
    G.subStep = 85;
    for (int i = 0; i < 200 && G.scene == SCENE_ENCOUNTER; ++i) {
        SceneEncounter();
        // The loop stands in for the tick, so it steps frameCount itself; the 200 limit stops a
        // scene that never leaves.
        G.frameCount += 1;
    }
    ASSERT_EQ(G.scene, SCENE_ENEMY_TURN);
    EXPECT_EQ(G.returnScene, SCENE_QUIZ);
    EXPECT_EQ(G.damage, 30);
    EXPECT_EQ(G.enemySkill, 0);
    EXPECT_EQ(G.quizPhase, 0);
    SceneEnemyTurn();
    EXPECT_EQ(G.myStatus.hp, 0);
}

// A full bar is 250 px wide: 37 of 100 gives 250 × 37 / 100 = 92.5, cut to 92. A maximum of zero
// or less gives 0 instead of a division.
TEST_F(BattleSceneTest, HitPointBar) {
    EXPECT_EQ(EnemyHpBarWidth(37, 100), 92);
    EXPECT_EQ(EnemyHpBarWidth(100, 100), 250);
    EXPECT_EQ(EnemyHpBarWidth(0, 100), 0);
    EXPECT_EQ(EnemyHpBarWidth(5, 0), 0);
    EXPECT_EQ(EnemyHpBarWidth(5, -4), 0);
    // Drawn: yellow to x 172, red behind it.
    G.enemyHp = 37;
    DrawEnemyWindow();
    const Picture& pic = Form1->Image4.Picture;
    // The bar starts at x 80, so 92 yellow pixels end at 171. An empty bar leaves x 80 red.
    EXPECT_EQ(pic.Get(171, 240), 0xFFFF00u);
    EXPECT_EQ(pic.Get(172, 240), 0xFF0000u);
    Enemy().maxHp = 0;
    G.enemyHp = 0;
    DrawEnemyWindow();
    EXPECT_EQ(pic.Get(80, 240), 0xFF0000u);
}

// With no damage, the tornado still shakes the window, never more than 8 px on either axis. It
// must end back at 0,0, with hp untouched, in the saved return scene.
TEST_F(BattleSceneTest, EnemyTurnSurvivedShakesAndReturns) {
    G.returnScene = SCENE_QUIZ;
    G.scene = SCENE_ENEMY_TURN;
    G.damage = 0;
    G.enemySkill = ENEMY_SKILL_TORNADO;
    int moved = 0;
    for (int i = 0; i < 100 && G.scene == SCENE_ENEMY_TURN; ++i) {
        SceneEnemyTurn();
        const int left = Form1->Image4.Left, top = Form1->Image4.Top;
        EXPECT_GE(left, -8);
        EXPECT_LE(left, 8);
        EXPECT_GE(top, -8);
        EXPECT_LE(top, 8);
        moved += (left != 0 || top != 0) ? 1 : 0;
    }
    EXPECT_EQ(G.scene, SCENE_QUIZ);
    EXPECT_EQ(G.myStatus.hp, 30);
    EXPECT_EQ(Form1->Image4.Left, 0);
    EXPECT_EQ(Form1->Image4.Top, 0);
    EXPECT_GT(moved, 0);
}

// Damage equal to hp, one more, and far more must all leave hp at exactly 0 on the first frame.
// Each then takes 193 frames before the revival.
TEST_F(BattleSceneTest, DefeatInARandomBattleRevivesAtTheCastle) {
    G.statusBackup = G.myStatus;
    G.statusBackup.exp = 50;
    G.statusBackup.hp = 3;
    G.statusBackup.scriptProgress[0] = 12;
    G.myStatus.exp = 999;
    G.myStatus.zeroedOnDefeat = 4;
    G.statusBackup.zeroedOnDefeat = 4;
    // The revival restores exp 50 from the backup, but refills hp and mp instead of taking the
    // backup's 3 hp. It clears zeroedOnDefeat even though the backup holds 4. The view follows the
    // hero: 54 × 16 − 96 = 768 and 55 × 16 − 64 = 816.
    for (int32_t damage : {30, 31, 500}) {
        G.myStatus.hp = 30;
        G.damage = damage;
        G.returnScene = SCENE_QUIZ;
        G.scene = SCENE_ENEMY_TURN;
        G.subStep = 0;
        int frames = 0;
        while (G.scene == SCENE_ENEMY_TURN && frames < 400) {
            SceneEnemyTurn();
            if (frames == 0) {
                EXPECT_EQ(G.myStatus.hp, 0);
            }
            ++frames;
        }
        EXPECT_EQ(frames, 193);
        EXPECT_EQ(G.scene, SCENE_SCRIPT);
        EXPECT_EQ(G.returnScene, SCENE_FIELD);
        EXPECT_EQ(G.mapNo, 2);
        EXPECT_EQ(G.heroX, 54);
        EXPECT_EQ(G.heroY, 55);
        EXPECT_EQ(G.viewX, 768);
        EXPECT_EQ(G.viewY, 816);
        EXPECT_EQ(G.myStatus.exp, 50);
        EXPECT_EQ(G.myStatus.hp, 30);
        EXPECT_EQ(G.myStatus.mp, 9);
        EXPECT_EQ(G.myStatus.zeroedOnDefeat, 0);
        EXPECT_STREQ(G.myStatus.placeName, SJ("ロゼレア城"));
        EXPECT_EQ(G.scriptNo, 0);
        // The backup's script progress of 12 is kept aside and replaced by 60.
        EXPECT_EQ(G.progressBeforeRevival, 12);
        EXPECT_EQ(G.myStatus.scriptProgress[0], 60);
    }
}

// Needs the built KT.DAT and QZ.DAT, since losing a scripted battle reloads the data from appDir.
// The −77 sentinel shows the reload took place.
TEST_F(BattleSceneTest, DefeatInAScriptedBattleGoesToTheTitleWithFreshData) {
    const std::string dir = std::string(ZQ_BIN_DIR) + "/";
    if (!std::filesystem::exists(dir + "KT.DAT") || !std::filesystem::exists(dir + "QZ.DAT")) {
        GTEST_SKIP() << "the built game data is not in " << dir;
    }
    std::snprintf(G.appDir, sizeof G.appDir, "%s", dir.c_str());
    G.scriptedBattle = 97;
    G.statusBackup = G.myStatus;
    G.myStatus.exp = 4321;
    G.gameData.enemy[1].maxHp = -77;  // the reload puts the file's value back
    G.damage = 999;
    G.returnScene = SCENE_QUIZ;
    G.scene = SCENE_ENEMY_TURN;
    for (int i = 0; i < 400 && G.scene == SCENE_ENEMY_TURN; ++i) SceneEnemyTurn();
    EXPECT_EQ(G.scene, SCENE_TITLE);
    EXPECT_EQ(G.scriptedBattle, 0);
    EXPECT_NE(G.gameData.enemy[1].maxHp, -77);
    EXPECT_EQ(G.myStatus.exp, 0);  // the data load starts a new game
    EXPECT_GT(G.myStatus.hp, 0);
}

// A scripted battle skips the command wait and goes straight to the quiz, with the table's enemy
// at full hp.
TEST_F(BattleSceneTest, ScriptedBattleOffersNoChoice) {
    G.scriptedBattle = 1;  // a fixed fight: the field's table names its enemy
    G.scene = SCENE_ENCOUNTER;
    G.myStatus.exp = 123;
    G.questionsThisBattle = 4;
    for (int i = 0; i < 100 && G.scene == SCENE_ENCOUNTER; ++i) {
        SceneEncounter();
        G.frameCount += 1;
    }
    EXPECT_EQ(G.scene, SCENE_QUIZ);
    EXPECT_EQ(G.enemyNo, 27);
    EXPECT_EQ(G.enemyHp, G.gameData.enemy[27].maxHp);
    EXPECT_EQ(G.questionsThisBattle, 0);
    EXPECT_EQ(G.statusBackup.exp, 0);  // no backup: a lost scripted battle goes to the title
}

// At subStep 57, 13, 32 and 88 leave a random battle for the field. 90 sends scripted battle 5 to
// its script, returning to the field. 0x31 and 27 keep waiting. Any exit clears scriptedBattle.
TEST_F(BattleSceneTest, VictoryKeysAndWhereTheyLead) {
    const struct {
        int32_t scripted, key, scene, returnScene;
    } cases[] = {
        {0, 13, SCENE_FIELD, SCENE_QUIZ},     {0, 32, SCENE_FIELD, SCENE_QUIZ},
        {0, 88, SCENE_FIELD, SCENE_QUIZ},     {5, 90, SCENE_SCRIPT, SCENE_FIELD},
        {5, 0x31, SCENE_VICTORY, SCENE_QUIZ}, {0, 27, SCENE_VICTORY, SCENE_QUIZ},
    };
    for (const auto& c : cases) {
        G.scriptedBattle = c.scripted;
        G.scene = SCENE_VICTORY;
        G.returnScene = SCENE_QUIZ;
        G.subStep = 57;
        G.keyCode = c.key;
        SceneVictory();
        EXPECT_EQ(G.scene, c.scene) << "key " << c.key;
        EXPECT_EQ(G.returnScene, c.returnScene) << "key " << c.key;
        if (c.scene != SCENE_VICTORY) {
            EXPECT_EQ(G.scriptedBattle, 0);
        }
    }
}

// hp starts at 5 of 30, so a full hp after a level-up shows the refill.
class VictoryTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ResetGameState();
        SetText(G.gameData.itemName[2], "Herb");
        SetText(G.gameData.itemName[20], "Bell");
        G.myStatus.hero = 0;
        G.myStatus.level = 2;
        G.myStatus.hp = 5;
        G.myStatus.maxHp = 30;
        G.myStatus.maxMp = 10;
    }
};

// 20 + 30 = 50 exp lifts the hero two levels: maxHp 30 + 2 × 7 = 44 and maxMp 10 + 2 × 5 = 20. The
// level line is written only once.
TEST_F(VictoryTest, TwoLevelsFromOneRewardGiveOneLine) {
    G.myStatus.exp = 20;
    G.expReward = 30;
    VictoryLines lines;
    GrantVictoryRewards(&lines);
    EXPECT_EQ(G.myStatus.exp, 50);
    EXPECT_EQ(G.myStatus.level, 4);
    // Hero 0 grows 7, 5, 4, 3 at levels 3 and 4.
    EXPECT_EQ(G.myStatus.maxHp, 44);
    EXPECT_EQ(G.myStatus.maxMp, 20);
    EXPECT_EQ(G.myStatus.attack, 8);
    EXPECT_EQ(G.myStatus.defence, 6);
    EXPECT_EQ(G.myStatus.hp, 44);
    EXPECT_STREQ(lines.exp, SJ("30 ポイントの経験値を獲得した。"));
    EXPECT_EQ(std::string(lines.level), std::string(HeroName(0)) + SJ(" のレベルが上がった！！"));
    EXPECT_STREQ(lines.item, "");
}

// Setting exp to NextLevelExp gives exactly one level. The caps hold at 999: 995 + 7 stops at 999,
// and so does 996 + 5.
TEST_F(VictoryTest, GrowthByHeroAndLevelAndTheCaps) {
    const struct {
        int16_t hero, levelFrom, maxHp, maxMp;
        int16_t wantHp, wantMp;
        int32_t wantAttack, wantDefence;
    } cases[] = {
        {0, 1, 995, 10, 999, 15, 4, 3},  // 995 + 7 stops at 999
        {1, 9, 30, 996, 41, 999, 4, 6},  // level 10 row
        {2, 29, 30, 10, 46, 14, 8, 6},   // level 30 row
        {0, 49, 30, 10, 40, 22, 9, 9},   // level 50: 3 more mp
        {2, 59, 30, 10, 46, 19, 9, 9},
    };
    for (const auto& c : cases) {
        G.myStatus.hero = c.hero;
        G.myStatus.level = c.levelFrom;
        G.myStatus.maxHp = c.maxHp;
        G.myStatus.maxMp = c.maxMp;
        G.myStatus.attack = 0;
        G.myStatus.defence = 0;
        const int16_t from = c.levelFrom;
        // Exactly enough for one level.
        G.myStatus.exp = NextLevelExp();
        EXPECT_EQ(ApplyLevelUps(), 1) << "hero " << c.hero << " from " << from;
        EXPECT_EQ(G.myStatus.level, from + 1);
        EXPECT_EQ(G.myStatus.maxHp, c.wantHp);
        EXPECT_EQ(G.myStatus.maxMp, c.wantMp);
        EXPECT_EQ(G.myStatus.attack, c.wantAttack);
        EXPECT_EQ(G.myStatus.defence, c.wantDefence);
        EXPECT_EQ(G.myStatus.hp, G.myStatus.maxHp);
    }
}

// Easy mode pays 120 percent, cut down to a whole number: 33 × 120 / 100 = 39.6, so the hero gets
// 39.
TEST_F(VictoryTest, EasyModeAddsAFifth) {
    G.setting.easyMode = 1;
    G.myStatus.exp = 0;
    G.expReward = 33;
    VictoryLines lines;
    GrantVictoryRewards(&lines);
    EXPECT_EQ(G.myStatus.exp, 39);
    EXPECT_STREQ(lines.exp, SJ("39 ポイントの経験値を獲得した。"));
}

TEST_F(VictoryTest, DroppedItemsAndAFullBag) {
    VictoryLines lines;
    // A consumable stops at 9 and is still reported.
    ItemCount(G.myStatus, 2) = 9;
    G.dropReward = 2;
    GrantVictoryRewards(&lines);
    EXPECT_EQ(ItemCount(G.myStatus, 2), 9);
    EXPECT_STREQ(lines.item, SJ("アイテム『Herb』を手に入れた！"));
    ItemCount(G.myStatus, 2) = 3;
    GrantVictoryRewards(&lines);
    EXPECT_EQ(ItemCount(G.myStatus, 2), 4);

    // A key item takes the first free place, even when already held.
    const int32_t held[6] = {20, 0, 5, 0, 0, 0};
    std::memcpy(G.myStatus.keyItems, held, sizeof held);
    G.dropReward = 20;
    GrantVictoryRewards(&lines);
    EXPECT_EQ(G.myStatus.keyItems[1], 20);
    EXPECT_EQ(G.myStatus.keyItems[3], 0);

    // With all six places taken it is lost, but still reported.
    const int32_t full[6] = {4, 5, 6, 7, 12, 13};
    std::memcpy(G.myStatus.keyItems, full, sizeof full);
    GrantVictoryRewards(&lines);
    EXPECT_EQ(0, std::memcmp(G.myStatus.keyItems, full, sizeof full));
    EXPECT_STREQ(lines.item, SJ("アイテム『Bell』を手に入れた！"));

    // No item, a negative one, or one past the name table: nothing at all.
    for (int32_t drop : {0, -1, -300, 64, 30000}) {
        const MY_STATUS_ST before = G.myStatus;
        G.dropReward = drop;
        G.expReward = 0;
        GrantVictoryRewards(&lines);
        EXPECT_STREQ(lines.item, "") << drop;
        EXPECT_EQ(0, std::memcmp(before.itemCount, G.myStatus.itemCount, sizeof before.itemCount));
        EXPECT_EQ(0, std::memcmp(before.keyItems, G.myStatus.keyItems, sizeof before.keyItems));
    }
}

// The level grows until the next level's threshold is no longer below the held exp. That is long
// before level 5000, and maxHp and maxMp stay within 999.
TEST_F(VictoryTest, HugeExperienceStopsAtTheLevelLimit) {
    G.myStatus.exp = 2147483647;
    G.myStatus.level = 1;
    const int32_t gained = ApplyLevelUps();
    EXPECT_GT(gained, 0);
    EXPECT_LE(G.myStatus.maxHp, 999);
    EXPECT_LE(G.myStatus.maxMp, 999);
    // The threshold passes the 32-bit limit long before the level field does.
    EXPECT_LT(G.myStatus.level, 5000);
    EXPECT_GT(NextLevelExp(), G.myStatus.exp - 1);
}

}  // namespace
