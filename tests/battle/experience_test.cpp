/*
 * Checks NextLevelExp, which reads the hero level from the shared game state G, against fixed
 * thresholds, with 0 for level 0 and for negative levels. It also checks that the threshold rises
 * at every level from 1 to 99 and is held at the int32 maximum at level 32767.
 */
#include "battle/experience.h"

#include <gtest/gtest.h>

#include "app/game_state.h"

namespace {

TEST(NextLevelExpTest, ThresholdsOfTheCurve) {
    ResetGameState();
    const struct {
        int16_t level;
        int32_t exp;
    } cases[] = {{0, 0},      {1, 8},      {2, 24},     {3, 48},      {5, 124}, {10, 1134},
                 {20, 10235}, {30, 37401}, {40, 84494}, {50, 150496}, {-1, 0},  {-32768, 0}};
    for (const auto& c : cases) {
        G.myStatus.level = c.level;
        EXPECT_EQ(NextLevelExp(), c.exp) << "level " << c.level;
    }
}

TEST(NextLevelExpTest, GrowsStrictlyAndNeverWraps) {
    ResetGameState();
    int32_t previous = 0;
    for (int level = 1; level <= 99; ++level) {
        G.myStatus.level = static_cast<int16_t>(level);
        const int32_t next = NextLevelExp();
        ASSERT_GT(next, previous) << "level " << level;
        previous = next;
    }
    // Far beyond the game's levels the threshold holds at the 32-bit limit.
    G.myStatus.level = 32767;
    EXPECT_EQ(NextLevelExp(), 2147483647);
}

}  // namespace
