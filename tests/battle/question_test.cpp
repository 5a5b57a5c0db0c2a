/*
 * Tests question handling: CopyAnswer fits a 40-byte bank answer into a 32-byte slot, and
 * ShuffleAnswers fills G.answerText and records the right one in G.rightAnswer.
 * CurrentQuestionPool picks a bank range from the mode and counts. PickQuestion draws from that
 * range and marks G.questionUsed, indexed from the pool base and cleared once enough is used.
 */
#include "battle/question.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "app/game_state.h"
#include "battle_test_support.h"
#include "data/random.h"

using battletest::SetText;

namespace {

int CountUsed(int n) { return static_cast<int>(std::count(G.questionUsed, G.questionUsed + n, 1)); }

TEST(CopyAnswerTest, LongAnswersAreCutAtACharacterBoundary) {
    const std::string kanji = "\x93\xfa";  // one double-byte character
    std::string ascii39(39, 'a');
    std::string kanji19;
    for (int i = 0; i < 19; ++i) kanji19 += kanji;
    const struct {
        std::string answer;
        std::string kept;
    } cases[] = {
        {"short", "short"},
        {ascii39, std::string(31, 'a')},
        {kanji19, kanji19.substr(0, 30)},                // the 16th character would end at byte 32
        {"a" + kanji19, ("a" + kanji19).substr(0, 31)},  // 1 + 15 characters fill 31 bytes
        {std::string(30, 'b') + kanji, std::string(30, 'b')},
        {"ab\x93", "ab"},  // a lead byte without its second byte is dropped
    };
    for (const auto& c : cases) {
        char answer[40] = {};
        std::memcpy(answer, c.answer.data(), std::min<size_t>(c.answer.size(), sizeof answer));
        char slot[32];
        // Filling the slot with x first shows any byte CopyAnswer leaves unwritten before its
        // terminator.
        std::memset(slot, 'x', sizeof slot);
        CopyAnswer(slot, answer);
        EXPECT_EQ(std::string(slot), c.kept);
        // Byte 31 must be NUL in every case, short answers included, since the slot started filled
        // with x.
        EXPECT_EQ(slot[31], '\0');
    }
    // A bank answer filling all 40 bytes without a NUL is read no further.
    char full[40];
    std::memset(full, 'c', sizeof full);
    char slot[32];
    CopyAnswer(slot, full);
    EXPECT_EQ(std::string(slot), std::string(31, 'c'));
}

TEST(ShuffleTest, RightAnswerLandsInEveryPositionAndIsTracked) {
    ResetGameState();
    const char answers[4][40] = {"right", "wrong1", "wrong2", "wrong3"};
    std::set<int32_t> positions;
    // Forty seeds must put the right answer in each of the four positions, and every shuffle must
    // keep the same four texts.
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SeedRandom(seed);
        ShuffleAnswers(answers);
        ASSERT_GE(G.rightAnswer, 0);
        ASSERT_LE(G.rightAnswer, 3);
        EXPECT_STREQ(G.answerText[G.rightAnswer], "right");
        std::multiset<std::string> all(std::begin(G.answerText), std::end(G.answerText));
        EXPECT_EQ(all, (std::multiset<std::string>{"right", "wrong1", "wrong2", "wrong3"}));
        positions.insert(G.rightAnswer);
    }
    EXPECT_EQ(positions.size(), 4u);
    // The shuffle takes exactly 64 draws.
    SeedRandom(99);
    ShuffleAnswers(answers);
    battletest::LocalRand local{99};
    for (int i = 0; i < 64; ++i) local.Next();
    // The next Rand matches LocalRand's 65th draw from seed 99.
    EXPECT_EQ(Rand(), local.Next());
}

TEST(QuestionPoolTest, ModesAndCountsOutsideTheBank) {
    ResetGameState();
    const struct {
        int32_t fan, general, mode, base, size;
    } cases[] = {
        {300, 500, 0, 0, 800}, {300, 500, 1, 300, 500}, {900, 500, 0, 0, 1000}, {900, 500, 1, 900, 100},
        {-5, 10, 0, 0, 5},     {-5, 10, 1, 0, 10},      {0, 0, 0, 0, 0},        {1200, 5, 1, 1000, 0},
    };
    // Mode 0 spans both counts from 0 and mode 1 starts after the fan questions, both within 1000
    // entries: 900 + 500 gives 1000 in mode 0 and 100 from 900 in mode 1, and a fan count of 1200
    // leaves nothing. A negative fan count moves no base but still adds into mode 0's size: -5 +
    // 10 = 5.
    for (const auto& c : cases) {
        G.gameData.fanQuestionCount = c.fan;
        G.gameData.generalQuestionCount = c.general;
        G.myStatus.quizMode = c.mode;
        const QuestionPool pool = CurrentQuestionPool();
        EXPECT_EQ(pool.base, c.base) << c.fan << "+" << c.general << " mode " << c.mode;
        EXPECT_EQ(pool.size, c.size) << c.fan << "+" << c.general << " mode " << c.mode;
    }
}

class PickQuestionTest : public ::testing::Test {
 protected:
    void SetUp() override {
        ResetGameState();
        G.gameData.fanQuestionCount = 300;
        G.gameData.generalQuestionCount = 500;
    }
};

TEST_F(PickQuestionTest, NineTenthsRuleInBothModes) {
    // clearAt is nine tenths of the pool: 800 x 9 / 10 = 720 and 500 x 9 / 10 = 450.
    const struct { int32_t mode, base, n, clearAt; } cases[] = {{0, 0, 800, 720}, {1, 300, 500, 450}};
    for (const auto& c : cases) {
        ResetGameState();
        G.gameData.fanQuestionCount = 300;
        G.gameData.generalQuestionCount = 500;
        G.myStatus.quizMode = c.mode;
        // One short of the mark: the pick keeps the pool and takes a free entry.
        std::fill(G.questionUsed, G.questionUsed + c.clearAt - 1, 1);
        const int32_t q = PickQuestion();
        EXPECT_GE(q, c.base + c.clearAt - 1);
        EXPECT_LT(q, c.base + c.n);
        EXPECT_EQ(CountUsed(kQuestionCount), c.clearAt);
        // At the mark the pool starts afresh with just the new pick.
        const int32_t fresh = PickQuestion();
        EXPECT_GE(fresh, c.base);
        EXPECT_LT(fresh, c.base + c.n);
        EXPECT_EQ(CountUsed(kQuestionCount), 1);
        // The mark for a pick sits at its bank number minus the pool base.
        EXPECT_EQ(G.questionUsed[fresh - c.base], 1);
    }
}

TEST_F(PickQuestionTest, SmallPoolUsesEveryQuestionBeforeRepeating) {
    G.gameData.fanQuestionCount = 0;
    G.gameData.generalQuestionCount = 5;
    std::set<int32_t> drawn;
    for (int i = 0; i < 5; ++i) drawn.insert(PickQuestion());
    EXPECT_EQ(drawn, (std::set<int32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(CountUsed(5), 5);
    // Here the marks start over only after all five are used, and the sixth pick leaves one mark.
    PickQuestion();
    EXPECT_EQ(CountUsed(5), 1);
}

TEST_F(PickQuestionTest, EmptyPoolReturnsZeroWithoutWaiting) {
    G.gameData.fanQuestionCount = 0;
    G.gameData.generalQuestionCount = 0;
    EXPECT_EQ(PickQuestion(), 0);
    G.gameData.fanQuestionCount = 300;
    G.myStatus.quizMode = 1;
    // With a general count of 0, mode 1 has an empty pool even with 300 fan questions, and no mark
    // is set.
    EXPECT_EQ(PickQuestion(), 0);
    EXPECT_EQ(CountUsed(kQuestionCount), 0);
}

}  // namespace
