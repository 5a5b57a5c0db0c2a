// A short walk in the example castle as a player plays it: talk to the king,
// open the chest beside him, and read the typed messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/game_state.h"
#include "data/files/sjis.h"
#include "platform/form.h"
#include "support/game_driver.h"
#include "support/headless.h"

namespace {

void Shot(const char* name) {
    if (const char* dir = std::getenv("ZQ_SCREENSHOT_DIR"))
        zqtest::Screenshot(std::string(dir) + "/" + name + ".png");
}

// True when some pixel of the message window's text area is not black.
bool MessageWindowHasText() {
    const Picture& screen = Form1->Image4.Picture;
    for (int y = 294; y < 378; ++y)
        for (int x = 6; x < 414; ++x)
            if (screen.Get(x, y) != 0) return true;
    return false;
}

TEST(FieldReplay, TalkToTheKingThenOpenTheChest) {
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(zqtest::CopyExampleData())) << game.error();
    ASSERT_TRUE(game.Press(VK_SPACE));
    ASSERT_TRUE(game.Press(VK_RETURN));
    ASSERT_TRUE(game.Press(VK_RETURN));
    ASSERT_TRUE(game.Press(VK_SPACE));
    ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));

    ASSERT_TRUE(game.Press(VK_UP));
    ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));
    EXPECT_EQ(G.heroY, 54);
    ASSERT_TRUE(game.Press(VK_SPACE));
    EXPECT_EQ(G.scene, SCENE_SCRIPT);
    EXPECT_EQ(G.scriptNo, 1);
    game.Ticks(60);
    EXPECT_TRUE(MessageWindowHasText());
    Shot("field_talk");
    ASSERT_TRUE(game.Press(VK_SPACE));
    ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));
    EXPECT_EQ(G.myStatus.keyItems[0], 11);  // the king's ring

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(game.Press(VK_LEFT));
        ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));
    }
    ASSERT_TRUE(game.Press(VK_UP));
    ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));
    EXPECT_EQ(G.heroX, 51);
    EXPECT_EQ(G.heroY, 53);
    ASSERT_TRUE(game.Press(VK_SPACE));
    EXPECT_EQ(G.scene, SCENE_TREASURE);
    ASSERT_TRUE(game.Press(VK_SPACE));
    game.Tick();
    EXPECT_EQ(G.myStatus.chestOpened[0], 1);
    EXPECT_EQ(G.myStatus.keyItems[1], 30);
    EXPECT_TRUE(MessageWindowHasText());
    Shot("field_chest");
    ASSERT_TRUE(game.Press(VK_SPACE));
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_GE(G.myStatus.steps, 5);
}

}  // namespace
