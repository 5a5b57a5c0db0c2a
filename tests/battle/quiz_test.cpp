/*
 * Drives the quiz scene in a headless game through QuestionTurn, HeroBlow, EnemyBlow,
 * TryHeadingSkills, RollDrop and SceneQuiz. Each test sets G.quizStep and the fields that step
 * reads, runs Turn, which advances G.frameCount as the frame tick would, and checks the step,
 * scene, damage and hit points left behind. Seeds are searched with LocalRand and replayed with
 * SeedRandom, so a change in how many draws a step takes shifts which seeds the searches find.
 */
#include "battle/quiz.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "battle/battle_common.h"
#include "battle/encounter.h"
#include "battle/formulas.h"
#include "battle_test_support.h"
#include "data/random.h"
#include "platform/form.h"
#include "support/headless.h"

using battletest::FindSeed;
using battletest::LocalRand;
using battletest::SetText;

namespace {

class QuizTest : public ::testing::Test {
 protected:
    // The fixture puts enemy 4 at 100 of 100 hp and level 3, and the hero at level 1 with 40 of 40
    // hp, with four filler answer texts.
    void SetUp() override {
        zqtest::StartHeadless();
        G.scene = SCENE_QUIZ;
        G.enemyNo = 4;
        Enemy().maxHp = 100;
        Enemy().level = 3;
        G.enemyHp = 100;
        G.myStatus.level = 1;
        G.myStatus.hp = G.myStatus.maxHp = 40;
        for (int i = 0; i < 4; ++i) SetText(G.answerText[i], "answer");
        // Named so that the hero's empty weapon and armour names match none.
        for (int item : {33, 47, 49, 50, 51}) SetText(G.gameData.itemName[item], "gear");
    }
    ENEMY_ST& Enemy() { return G.gameData.enemy[G.enemyNo]; }

    // Runs the question turn with the frame counter moving as the tick does.
    void Turn() {
        QuestionTurn();
        G.frameCount += 1;
    }
};

TEST_F(QuizTest, ClockTimesOutOnTheRightTimer2Tick) {
    // Every case fits a fall of 2 per Timer2 tick until the clock drops below 0: 81 - 2 x 41, 91 -
    // 2 x 46, 23 - 2 x 12 and 39 - 2 x 20 all give -1, and chatter keeps the plain clock.
    const struct {
        int32_t skill, start, shown, timeoutTick;
    } cases[] = {{SKILL_NONE, 81, 20, 41},
                 {SKILL_PONDER, 91, 22, 46},
                 {SKILL_RECKLESS, 23, 5, 12},
                 {SKILL_HASTE, 39, 9, 20},
                 {SKILL_CHATTER, 81, 20, 41}};
    for (const auto& c : cases) {
        G.skillState = c.skill;
        G.quizStep = 400;
        Turn();
        ASSERT_EQ(G.quizStep, 401);
        EXPECT_EQ(G.answerTime, c.start);
        EXPECT_EQ(G.answerTime / 4, c.shown);
        EXPECT_TRUE(Form1->Timer2.Enabled);
        int ticks = 0;
        // The cap of 100 ticks keeps a clock that never runs out from holding the test.
        while (G.quizStep == 401 && ticks < 100) {
            Turn();
            if (G.quizStep != 401) break;
            Timer2Timer();
            ++ticks;
        }
        // The frame after the Timer2 tick that takes the clock below 0 ends it.
        EXPECT_EQ(ticks, c.timeoutTick) << "start " << c.start;
        EXPECT_EQ(G.quizStep, 402);
        EXPECT_EQ(G.chosenAnswer, 99);
        EXPECT_EQ(G.answeredRight, 0);
        EXPECT_FALSE(Form1->Timer2.Enabled);
    }
}

TEST_F(QuizTest, AnswerKeysFromBothKeyboardsAndCombo) {
    // 0x31 to 0x34 pick choices 0 to 3, and 0x62 and 0x63, the Windows virtual-key codes of keypad
    // 2 and 3, pick 1 and 2; the right answer is 1.
    const struct {
        int32_t key, chosen;
        bool right;
    } cases[] = {{0x31, 0, false}, {0x34, 3, false}, {0x62, 1, true}, {0x63, 2, false}, {0x32, 1, true}};
    // A right answer adds one to the combo and a wrong one sets it to 0, so from 2 it runs 0, 0,
    // 1, 0, 1 through the cases.
    G.combo = 2;
    for (const auto& c : cases) {
        G.rightAnswer = 1;
        G.quizStep = 401;
        G.answerTime = 40;
        G.keyCode = c.key;
        const int32_t combo = G.combo;
        const int32_t right = G.myStatus.questionsRight;
        Turn();
        EXPECT_EQ(G.quizStep, 402);
        EXPECT_EQ(G.chosenAnswer, c.chosen);
        EXPECT_EQ(G.answeredRight, c.right ? 1 : 0);
        EXPECT_EQ(G.combo, c.right ? combo + 1 : 0);
        EXPECT_EQ(G.myStatus.questionsRight, right + (c.right ? 1 : 0));
        EXPECT_EQ(G.keyCode, 0);
    }
    // Any other key leaves the clock running.
    G.quizStep = 401;
    G.keyCode = 0x35;
    Turn();
    EXPECT_EQ(G.quizStep, 401);
    // 0x35 is no answer key, so the turn stays at 401 and still waits for a key.
    EXPECT_EQ(G.keyWait, 1);
}

TEST_F(QuizTest, InsightGreysTwoWrongChoices) {
    const TRect choices[4] = {
        {8, 340, 212, 357}, {212, 340, 414, 357}, {8, 357, 212, 374}, {212, 357, 414, 374}};
    auto hasGrey = [&](int i) {
        const Picture& pic = Form1->Image4.Picture;
        for (int y = choices[i].top; y < choices[i].bottom; ++y) {
            for (int x = choices[i].left; x < choices[i].right; ++x) {
                if (pic.Get(x, y) == 0x404040) return true;
            }
        }
        return false;
    };
    for (int32_t skill : {SKILL_NONE, SKILL_INSIGHT}) {
        for (int32_t right = 0; right < 4; ++right) {
            // The canvas is cleared to black before each turn so that grey left from an earlier
            // turn is not counted.
            Form1->Image4.Canvas.brushColor = clBlack;
            Form1->Image4.Canvas.FillRect({0, 0, 576, 384});
            G.skillState = skill;
            G.rightAnswer = right;
            G.quizStep = 400;
            Turn();
            int greyed = 0;
            for (int i = 0; i < 4; ++i) greyed += hasGrey(i) ? 1 : 0;
            // Insight must grey exactly two boxes and never the right answer's; without it no box
            // is grey.
            EXPECT_EQ(greyed, skill == SKILL_INSIGHT ? 2 : 0) << "right " << right;
            EXPECT_FALSE(hasGrey(right));
        }
    }
}

TEST_F(QuizTest, RecklessMultipliesBothWays) {
    G.myStatus.hero = 1;
    G.myStatus.attack = 20;
    Enemy().defence = 3;
    G.combo = 3;
    // The worked example blow of 16 becomes 41 when reckless.
    const uint32_t seed = FindSeed([](LocalRand& r) { return r.Next() % 20 == 15; });
    G.skillState = SKILL_RECKLESS;
    SeedRandom(seed);
    // False means no move fired; in the shout test a true result marks the shout.
    EXPECT_FALSE(HeroBlow());
    EXPECT_EQ(G.damage, 41);
    // A blow of 1 becomes 2.
    G.myStatus.attack = 1;
    G.combo = 0;
    SeedRandom(seed);
    HeroBlow();
    EXPECT_EQ(G.damage, 2);

    // The enemy's blow is 18/10, also after an explosion.
    Enemy().level = 50;  // rolls succeed one time in two
    Enemy().skills[0] = ENEMY_SKILL_EXPLOSION;
    // Defence 1000 leaves a normal blow at 1 to 3, so the 39 checked below comes from the
    // explosion.
    G.myStatus.defence = 1000;
    uint32_t explosionSeed = 0;
    for (;; ++explosionSeed) {
        G.skillState = SKILL_NONE;
        G.enemyHp = 100;
        SeedRandom(explosionSeed);
        EnemyBlow();
        if (G.enemySkill == ENEMY_SKILL_EXPLOSION) break;
    }
    EXPECT_EQ(G.damage, 39);
    EXPECT_EQ(G.enemyHp, 1);
    G.skillState = SKILL_RECKLESS;
    SeedRandom(explosionSeed);
    EXPECT_FALSE(EnemyBlow());
    // Reckless scales the explosion too: 39 x 18 / 10 = 70, truncated from 70.2.
    EXPECT_EQ(G.damage, 70);
}

TEST_F(QuizTest, EnemyAttackSkillsOverrideInOrder) {
    Enemy().level = 50;
    Enemy().skills[0] = ENEMY_SKILL_CRITICAL;
    Enemy().skills[1] = ENEMY_SKILL_TORNADO;
    G.myStatus.defence = 0;
    bool sawCritical = false, sawTornado = false;
    for (uint32_t seed = 0; seed < 200; ++seed) {
        // Hit points of 1 make a tornado's half come to 0, which sets it apart from the other
        // blows.
        G.myStatus.hp = 1;
        SeedRandom(seed);
        EnemyDamage();
        // EnemyDamage on the same seed gives the plain blow that a critical scales by 135 / 100.
        const int32_t plain = G.damage;
        SeedRandom(seed);
        EnemyBlow();
        if (G.enemySkill == ENEMY_SKILL_TORNADO) {
            EXPECT_EQ(G.damage, 0);  // half of 1 hit point
            sawTornado = true;
        } else if (G.enemySkill == ENEMY_SKILL_CRITICAL) {
            EXPECT_EQ(G.damage, plain * 135 / 100);
            sawCritical = true;
        } else {
            EXPECT_EQ(G.damage, plain);
        }
    }
    EXPECT_TRUE(sawCritical);
    EXPECT_TRUE(sawTornado);
}

TEST_F(QuizTest, ShoutRaisesTheBlowAndCostsThree) {
    G.myStatus.hero = 0;
    G.myStatus.level = 60;  // one in two
    G.myStatus.attack = 30;
    Enemy().defence = 0;
    G.myStatus.mp = 5;
    // The search keeps the first seed on which the shout fires, refilling mp each try because a
    // shout spends it.
    uint32_t seed = 0;
    for (;; ++seed) {
        G.myStatus.mp = 5;
        SeedRandom(seed);
        if (HeroBlow()) break;
    }
    const int32_t shouted = G.damage;
    EXPECT_EQ(G.myStatus.mp, 2);
    G.myStatus.hero = 1;  // the same draws without the shout
    SeedRandom(seed);
    EXPECT_FALSE(HeroBlow());
    // Replaying the seed with hero 1 gives the plain blow, and the shouted blow is that times 160
    // / 100.
    EXPECT_EQ(shouted, G.damage * 160 / 100);
    // A blow of 1 stays 1; without 3 mp the shout never fires.
    G.myStatus.hero = 0;
    G.myStatus.attack = 1;
    G.myStatus.mp = 5;
    SeedRandom(seed);
    EXPECT_TRUE(HeroBlow());
    EXPECT_EQ(G.damage, 1);
    for (uint32_t s = 0; s < 64; ++s) {
        G.myStatus.mp = 2;
        SeedRandom(s);
        EXPECT_FALSE(HeroBlow());
    }
}

TEST_F(QuizTest, DrunkenFistDodgesTheBlow) {
    G.myStatus.hero = 2;
    G.myStatus.mp = 2;
    // The dodge needs the draw after the enemy's blow to be 5 modulo 16.
    const uint32_t seed = FindSeed([](LocalRand& r) {
        const int32_t blow = r.Next();
        (void)blow;
        return r.Next() % 16 == 5;
    });
    Enemy().level = 3;  // a blow of 16 - 0 + ..., never 1 or less
    SeedRandom(seed);
    G.answeredRight = 0;
    // At step 420 a wrong answer moves to 500, and the dodge keeps the scene in the quiz instead
    // of passing to the enemy's turn.
    G.quizStep = 420;
    Turn();
    EXPECT_EQ(G.quizStep, 500);
    EXPECT_EQ(G.scene, SCENE_QUIZ);
    Turn();
    EXPECT_EQ(G.myStatus.mp, 0);
    EXPECT_EQ(G.myStatus.hp, 40);
    // Through the pause the turn ends without the enemy's turn.
    bool done = false;
    // Up to 200 frames for the pause; QuestionTurn returns true once the turn is over.
    for (int i = 0; i < 200 && !done; ++i) {
        done = QuestionTurn();
        G.frameCount += 1;
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(G.myStatus.hp, 40);

    // With 1 mp it never fires; with 2 it fires about one time in 16.
    int dodges = 0;
    for (uint32_t s = 0; s < 1600; ++s) {
        G.myStatus.mp = 1;
        SeedRandom(s);
        EXPECT_FALSE(EnemyBlow());
        G.myStatus.mp = 2;
        SeedRandom(s);
        dodges += EnemyBlow() ? 1 : 0;
    }
    EXPECT_NEAR(dodges, 100, 30);
}

TEST_F(QuizTest, WrongAnswerGoesToTheEnemyTurnAndBack) {
    G.answeredRight = 0;
    // A wrong answer at step 420 hands over to the enemy-turn scene, which returns to the quiz at
    // step 440 with a blow of at least 1 set.
    G.quizStep = 420;
    G.myStatus.hero = 1;
    Turn();
    EXPECT_EQ(G.scene, SCENE_ENEMY_TURN);
    EXPECT_EQ(G.returnScene, SCENE_QUIZ);
    EXPECT_EQ(G.quizStep, 440);
    EXPECT_GE(G.damage, 1);
}

TEST_F(QuizTest, RightAnswerHurtsTheEnemyAndVictoryFollows) {
    G.answeredRight = 1;
    G.myStatus.hero = 1;
    // An attack of 500 ends the enemy's 100 hp in one blow, and a drop divisor of 1 makes the drop
    // certain, as in the drop-roll case {1, 0, 40}.
    G.myStatus.attack = 500;
    Enemy().exp = 12;
    Enemy().dropItem = 2;
    Enemy().dropDivisor = 1;
    G.skillState = SKILL_CHATTER;
    G.quizPhase = 2;
    G.quizStep = 420;
    // SceneQuiz runs the whole scene for up to 400 frames, until it leaves for the victory scene
    // with the experience and dropped item set and chatter cleared.
    for (int i = 0; i < 400 && G.scene == SCENE_QUIZ; ++i) {
        SceneQuiz();
        G.frameCount += 1;
    }
    EXPECT_EQ(G.enemyHp, 0);
    EXPECT_EQ(G.scene, SCENE_VICTORY);
    EXPECT_EQ(G.expReward, 12);
    EXPECT_EQ(G.dropReward, 2);
    EXPECT_EQ(G.skillState, SKILL_NONE);
}

TEST_F(QuizTest, HeadingSkillsTakeTheirOrderAndCosts) {
    // Heal is capped at the record's maxHp.
    Enemy().level = 50;
    Enemy().skills[0] = ENEMY_SKILL_HEAL;
    // Searches for a seed on which the heal fires, putting the enemy back to 95 of 100 hp each
    // try; the heal must stop at 100.
    for (uint32_t seed = 0;; ++seed) {
        G.enemyHp = 95;
        SeedRandom(seed);
        if (TryHeadingSkills() == HEADING_ENEMY_HEAL) break;
    }
    EXPECT_EQ(G.enemyHp, 100);

    // Haste never replaces ponder.
    Enemy().skills[0] = ENEMY_SKILL_HASTE;
    G.skillState = SKILL_PONDER;
    for (uint32_t seed = 0; seed < 100; ++seed) {
        SeedRandom(seed);
        EXPECT_NE(TryHeadingSkills(), HEADING_ENEMY_HASTE);
        EXPECT_EQ(G.skillState, SKILL_PONDER);
    }

    // Ponder and chatter only at the first heading of a battle.
    Enemy().skills[0] = 0;
    // Level 60 gives the hero a divisor of 2, so the wanted skill should fire on some of 64 seeds.
    G.myStatus.level = 60;
    // Costs in the table: ponder and chatter take 5 mp, reckless 3 and insight 2, so 9 mp leaves
    // 7; hero 0 ponders, hero 1 chatters or gains insight, and hero 2 goes reckless.
    const struct {
        int16_t hero, mp;
        int32_t asked;
        HeadingSkill skill;
        int16_t mpAfter;
        int32_t state;
    } cases[] = {
        {0, 5, 0, HEADING_PONDER, 0, SKILL_PONDER},     {1, 5, 0, HEADING_CHATTER, 0, SKILL_CHATTER},
        {2, 3, 3, HEADING_RECKLESS, 0, SKILL_RECKLESS}, {1, 2, 1, HEADING_INSIGHT, 0, SKILL_INSIGHT},
        {1, 9, 1, HEADING_INSIGHT, 7, SKILL_INSIGHT},
    };
    for (const auto& c : cases) {
        // Other skills may fire on some draws; the wanted one must on some.
        bool fired = false;
        for (uint32_t seed = 0; seed < 64 && !fired; ++seed) {
            G.myStatus.hero = c.hero;
            G.myStatus.mp = c.mp;
            G.questionsThisBattle = c.asked;
            G.skillState = SKILL_NONE;
            SeedRandom(seed);
            if (TryHeadingSkills() != c.skill) continue;
            EXPECT_EQ(G.myStatus.mp, c.mpAfter);
            EXPECT_EQ(G.skillState, c.state);
            fired = true;
        }
        EXPECT_TRUE(fired) << "hero " << c.hero;
    }
    for (uint32_t seed = 0; seed < 64; ++seed) {
        for (int16_t hero : {int16_t{0}, int16_t{1}}) {
            G.myStatus.hero = hero;
            G.myStatus.mp = 5;
            G.questionsThisBattle = 1;
            SeedRandom(seed);
            const HeadingSkill s = TryHeadingSkills();
            EXPECT_NE(s, HEADING_PONDER);
            EXPECT_NE(s, HEADING_CHATTER);
        }
    }
}

TEST_F(QuizTest, DropRoll) {
    Enemy().dropItem = 40;
    // With divisor 4, a draw of 2 modulo 4 drops the item and 1 or 3 do not; a divisor of 0 or
    // below gives no drop.
    const struct {
        int16_t divisor;
        int32_t drawMod;
        int32_t drop;
    } cases[] = {{1, 0, 40}, {4, 2, 40}, {4, 1, 0}, {4, 3, 0}, {0, 0, 0}, {-3, 0, 0}};
    for (const auto& c : cases) {
        Enemy().dropDivisor = c.divisor;
        const int32_t m = c.divisor > 0 ? c.divisor : 1;
        const uint32_t seed = FindSeed([&](LocalRand& r) { return r.Next() % m == c.drawMod; });
        SeedRandom(seed);
        EXPECT_EQ(RollDrop(), c.drop) << "divisor " << c.divisor << " draw % " << c.drawMod;
    }
}

TEST_F(QuizTest, QuestionCrawlFillsLinesOfThirtyThree) {
    // 70 full-width characters take three lines.
    std::memset(G.questionText, 0, sizeof G.questionText);
    for (int i = 0; i < 70; ++i) {
        G.questionText[2 * i] = static_cast<char>(0x82);
        G.questionText[2 * i + 1] = static_cast<char>(0xa0);
    }
    G.textX = 12;
    G.textY = 300;
    G.quizStep = 0;
    // Steps below 400 write the question out a frame at a time; the cap of 400 frames stops a
    // crawl that never ends.
    for (int i = 0; i < 400 && G.quizStep < 400; ++i) Turn();
    EXPECT_EQ(G.quizStep, 400);
    // 70 characters at 33 a line take two line breaks, 300 + 2 x 17 = 334, and leave 4 on the last
    // line, 12 + 4 x 12.
    EXPECT_EQ(G.textY, 334);
    EXPECT_EQ(G.textX, 12 + 12 * 4);
}

}  // namespace
