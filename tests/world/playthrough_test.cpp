// The whole game played by the autopilot on the real world: from the title
// to the ending, and on to the results screen of a perfect clear.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game_state.h"
#include "support/game_driver.h"
#include "world/autopilot.h"

namespace {

void Report(const char* what, const zqtest::AutopilotStats& s) {
    std::printf(
        "%s: %lld ticks (%.1f h at 28 ms), %d battles, %d defeats, %d questions, %d heals, %d reloads, level "
        "%d%s%s\n",
        what, static_cast<long long>(s.ticks), s.ticks * 0.028 / 3600.0, s.battles, s.defeats, s.questions,
        s.heals, s.reloads, s.level, s.stoppedAt.empty() ? "" : ", stopped at line ", s.stoppedAt.c_str());
}

TEST(Playthrough, FromTheTitleToTheEnding) {
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(zqtest::CopyRealData())) << game.error();
    G.setting.soundOff = 1;
    zqtest::Autopilot pilot(game, 100, 777);
    ASSERT_TRUE(pilot.NewGame(1, 0));
    bool ended = pilot.Follow(std::string(ZQ_SOURCE_DIR) + "/content/walkthrough", 99);
    Report("to the ending", pilot.stats());
    ASSERT_TRUE(ended) << pilot.stats().stoppedAt;
    EXPECT_EQ(G.eventNo, 99);
    EXPECT_EQ(pilot.stats().defeats, 0);
    // Along the main road every weapon and armour taken was stronger than the
    // last: the hero ends with the holy sword and the troupe's coat.
    EXPECT_STREQ(G.myStatus.weaponName, G.gameData.itemName[47]);
    EXPECT_STREQ(G.myStatus.armourName, G.gameData.itemName[51]);
}

TEST(Playthrough, FromTheTitleToThePerfectClear) {
    const char* accuracy = std::getenv("ZQ_AUTOPILOT_ACCURACY");
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(zqtest::CopyRealData())) << game.error();
    G.setting.soundOff = 1;
    const char* seed = std::getenv("ZQ_AUTOPILOT_SEED");
    zqtest::Autopilot pilot(game, accuracy ? std::atoi(accuracy) : 100,
                            seed ? static_cast<uint32_t>(std::atoll(seed)) : 12345u);
    ASSERT_TRUE(pilot.NewGame(0, 0));
    bool ended = pilot.Follow(std::string(ZQ_SOURCE_DIR) + "/content/walkthrough", 98);
    Report("playthrough", pilot.stats());
    if (!pilot.stats().reloadLines.empty())
        std::printf("scripted battles lost at walkthrough lines%s\n", pilot.stats().reloadLines.c_str());
    ASSERT_TRUE(ended) << pilot.stats().stoppedAt;
    EXPECT_EQ(G.eventNo, 98);
}

}  // namespace
