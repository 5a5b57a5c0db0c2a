/*
 * Tests the battle formulas through the shared state G. HeroDamage and EnemyDamage write G.damage
 * from attack, defence, worn gear and the game generator, the skill divisors follow levels, and
 * HasEnemySkill and HasKeyItem look values up. Expected draws come from LocalRand, so each test
 * reseeds with SeedRandom before the call it checks.
 */
#include "battle/formulas.h"

#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/battle_common.h"
#include "battle_test_support.h"
#include "data/random.h"

using battletest::FindSeed;
using battletest::LocalRand;
using battletest::SetText;

namespace {

// Each test starts from a reset state that holds the item names worn weapon and armour names are
// compared against, and fights enemy 3 unless it changes G.enemyNo.
class FormulasTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ResetGameState();
        SetText(G.gameData.itemName[33], "Club");
        SetText(G.gameData.itemName[47], "Star Sword");
        SetText(G.gameData.itemName[49], "Leather");
        SetText(G.gameData.itemName[50], "Chain");
        SetText(G.gameData.itemName[51], "Plate");
        G.enemyNo = 3;
    }
    // A reference into the enemy table at the current G.enemyNo, so setting G.enemyNo first, as
    // the enemy 61 test does, points it at another record.
    ENEMY_ST& Enemy() { return G.gameData.enemy[G.enemyNo]; }
};

TEST_F(FormulasTest, HeroDamageWorkedExampleWithCombo) {
    G.myStatus.attack = 20;
    Enemy().defence = 3;
    // The seed makes the first draw 15 modulo 20, which fixes the random term for an attack of 20.
    const uint32_t seed = FindSeed([](LocalRand& r) { return r.Next() % 20 == 15; });
    // combo 0 and 1 give no bonus; the second answer in a row adds 15 %.
    const struct { int32_t combo, damage; } cases[] = {{0, 13}, {1, 13}, {2, 14}, {3, 16}};
    for (const auto& c : cases) {
        G.combo = c.combo;
        // Reseeding inside the loop gives every combo the same draw, so only the bonus differs.
        SeedRandom(seed);
        HeroDamage();
        EXPECT_EQ(G.damage, c.damage) << "combo " << c.combo;
    }
}

TEST_F(FormulasTest, HeroDamageNeverBelowOneAndComboBonusAtLeastItsStep) {
    G.myStatus.attack = 5;
    Enemy().defence = 10;
    for (int32_t combo : {0, 3, 9}) {
        G.combo = combo;
        SeedRandom(7);
        HeroDamage();
        EXPECT_EQ(G.damage, 1) << "combo " << combo;
    }
    // A small blow gets k added when 15 % of it rounds to nothing.
    G.myStatus.attack = 5;
    Enemy().defence = 0;  // 5 - 2, and the random term is 0 for an attack below 10
    G.combo = 3;
    SeedRandom(1);
    HeroDamage();
    // 3 x 30 / 100 rounds to 0, so the bonus is k = combo - 1 = 2 instead.
    EXPECT_EQ(G.damage, 3 + 2);
}

TEST_F(FormulasTest, HeroDamageWeaponBonusesAndEasyMode) {
    Enemy().defence = 0;
    G.myStatus.attack = 40;
    const uint32_t seed = FindSeed([](LocalRand& r) { return r.Next() % 44 == 0; });
    SeedRandom(seed);
    SetText(G.myStatus.weaponName, "Club");  // +4: a = 44, 44 - 2 + 0
    HeroDamage();
    EXPECT_EQ(G.damage, 42);
    G.setting.easyMode = 1;
    SeedRandom(seed);
    HeroDamage();
    // Easy mode scales the same blow to 42 x 120 / 100 = 50, truncated from 50.4.
    EXPECT_EQ(G.damage, 42 * 120 / 100);
}

TEST_F(FormulasTest, EnemySixtyOneOnlyFallsToItemFortySeven) {
    G.enemyNo = 61;
    G.myStatus.attack = 30;
    Enemy().defence = 1;
    SetText(G.myStatus.weaponName, "Club");
    SeedRandom(5);
    HeroDamage();
    EXPECT_EQ(G.damage, 0);
    SetText(G.myStatus.weaponName, "Star Sword");
    // The seed is found against an attack total of 42, and a draw below 10 modulo 42 makes the
    // random term 0, leaving 38.
    const uint32_t seed = FindSeed([](LocalRand& r) { return r.Next() % 42 < 10; });
    SeedRandom(seed);
    HeroDamage();
    EXPECT_EQ(G.damage, 42 - 4);
}

TEST_F(FormulasTest, WornNamesMatchOnlyWhole) {
    SetText(G.gameData.itemName[47], "Star Sword Plus");
    SetText(G.myStatus.weaponName, "Star Sword");
    // A worn name that is only a prefix of the item name must not match.
    EXPECT_FALSE(SameItemName(G.myStatus.weaponName, G.gameData.itemName[47]));
    // A worn name that fills all 16 bytes matches a 16-byte item name.
    std::memcpy(G.myStatus.weaponName, "ABCDEFGHIJKLMNOP", 16);
    SetText(G.gameData.itemName[47], "ABCDEFGHIJKLMNOP");
    EXPECT_TRUE(SameItemName(G.myStatus.weaponName, G.gameData.itemName[47]));
    SetText(G.gameData.itemName[47], "ABCDEFGHIJKLMNOPQ");
    EXPECT_FALSE(SameItemName(G.myStatus.weaponName, G.gameData.itemName[47]));
}

TEST_F(FormulasTest, EnemyDamageBaseArmourAndChatter) {
    Enemy().level = 5;  // attack base 24
    G.myStatus.defence = 3;
    const struct {
        const char* armour;
        int32_t easy, skill, base, defence;
    } cases[] = {
        {"", 0, 0, 24, 3},
        {"Leather", 0, 0, 24, 7},
        {"Chain", 0, 0, 24, 13},
        {"Plate", 0, 0, 24, 18},
        {"", 0, SKILL_CHATTER, 15, 3},  // 24 x 65 / 100
        {"", 1, 0, 19, 3},              // 24 x 80 / 100
        {"", 1, SKILL_CHATTER, 12, 3},  // easy first, then chatter: 19 x 65 / 100
    };
    for (const auto& c : cases) {
        SetText(G.myStatus.armourName, c.armour);
        G.setting.easyMode = c.easy;
        G.skillState = c.skill;
        for (uint32_t seed : {3u, 77u, 1234u}) {
            LocalRand local{seed};
            // The test expects base minus defence plus the draw modulo base over 10; at level 5
            // with Plate that is 24 - 18 + 0 to 2, so 6 to 8.
            const int32_t expected = c.base - c.defence + (local.Next() % c.base) / 10;
            SeedRandom(seed);
            EnemyDamage();
            EXPECT_EQ(G.damage, expected) << c.armour << " easy " << c.easy << " skill " << c.skill;
        }
    }
}

TEST_F(FormulasTest, WeakEnemyBlowBecomesOneToThreeFromASecondDraw) {
    // Defence 50 against a base of 8 leaves no normal blow, so the test expects 1 to 3 from the
    // draw after the one the normal formula takes.
    Enemy().level = 1;  // b = 8
    G.myStatus.defence = 50;
    int seen[4] = {};
    for (uint32_t seed = 0; seed < 60; ++seed) {
        LocalRand local{seed};
        local.Next();
        const int32_t expected = local.Next() % 3 + 1;
        SeedRandom(seed);
        EnemyDamage();
        ASSERT_EQ(G.damage, expected) << "seed " << seed;
        ++seen[expected];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

TEST_F(FormulasTest, ZeroOrNegativeBasesDivideByNothing) {
    // An attack total or enemy attack base of 0 or below drops the random
    // term instead of dividing by it; the draws are still taken.
    Enemy().defence = 0;
    for (int32_t attack : {0, -6}) {
        G.myStatus.attack = attack;
        SeedRandom(11);
        HeroDamage();
        EXPECT_EQ(G.damage, 1);
        LocalRand local{11};
        local.Next();
        // The next Rand must equal LocalRand's second draw, which shows HeroDamage took exactly
        // one draw even with the random term dropped.
        EXPECT_EQ(Rand(), local.Next());
    }
    G.myStatus.defence = 0;
    // Negative enemy levels take the same 1 to 3 path from the second draw as a weak blow.
    for (int16_t level : {int16_t{-1}, int16_t{-3}}) {
        Enemy().level = level;
        SeedRandom(12);
        EnemyDamage();
        LocalRand local{12};
        local.Next();
        EXPECT_EQ(G.damage, local.Next() % 3 + 1);
    }
}

// Higher levels give smaller divisors, the enemy's falling at lower levels than the hero's, and a
// negative level keeps the widest divisor, 14.
TEST(SkillRollTest, DivisorBrackets) {
    ResetGameState();
    G.enemyNo = 0;
    const struct {
        int16_t level;
        int32_t enemyDivisor, heroDivisor;
    } cases[] = {
        {0, 14, 14}, {4, 14, 14}, {5, 12, 14}, {9, 12, 14}, {10, 10, 12}, {14, 10, 12}, {15, 9, 10},
        {19, 9, 10}, {20, 7, 9},  {24, 7, 9},  {25, 7, 8},  {29, 7, 8},   {30, 6, 7},   {39, 6, 7},
        {40, 6, 6},  {44, 6, 6},  {45, 2, 6},  {59, 2, 6},  {60, 2, 2},   {99, 2, 2},   {-3, 14, 14},
    };
    for (const auto& c : cases) {
        G.gameData.enemy[0].level = c.level;
        G.myStatus.level = c.level;
        EXPECT_EQ(EnemySkillDivisor(), c.enemyDivisor) << "level " << c.level;
        EXPECT_EQ(HeroSkillDivisor(), c.heroDivisor) << "level " << c.level;
    }
}

TEST(SkillRollTest, RollsSucceedOnceInTheirDivisor) {
    ResetGameState();
    G.enemyNo = 0;
    G.myStatus.level = 12;           // one in twelve
    G.gameData.enemy[0].level = 22;  // one in seven
    // 84000 splits evenly into 7000 expected hero and 12000 expected enemy successes, and each may
    // stray by 5 %, that is 350 and 600.
    constexpr int kRolls = 84000;
    SeedRandom(2024);
    int hero = 0, enemy = 0;
    for (int i = 0; i < kRolls; ++i) {
        hero += HeroSkillRoll() ? 1 : 0;
        enemy += EnemySkillRoll() ? 1 : 0;
    }
    EXPECT_NEAR(hero, kRolls / 12, kRolls / 12 / 20);
    EXPECT_NEAR(enemy, kRolls / 7, kRolls / 7 / 20);
}

TEST(LookUpTest, EnemySkillsAndKeyItems) {
    ResetGameState();
    G.enemyNo = 9;
    G.gameData.enemy[9].skills[3] = ENEMY_SKILL_TORNADO;
    EXPECT_TRUE(HasEnemySkill(ENEMY_SKILL_TORNADO));
    EXPECT_FALSE(HasEnemySkill(ENEMY_SKILL_HEAL));
    G.enemyNo = 500;  // outside the table: an empty record, nothing read past it
    EXPECT_FALSE(HasEnemySkill(ENEMY_SKILL_TORNADO));
    G.myStatus.keyItems[5] = 8;
    EXPECT_TRUE(HasKeyItem(8));
    EXPECT_FALSE(HasKeyItem(9));
}

}  // namespace
