// Walks through every menu screen once; with ZQ_SCREENSHOT_DIR set, each
// screen is written there as PNG for a person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/save_file.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "support/game_driver.h"
#include "support/headless.h"

namespace {

void Shot(const char* name) {
    // Without the variable nothing is written. With it, a failed write counts as a test failure.
    const char* dir = std::getenv("ZQ_SCREENSHOT_DIR");
    if (!dir) return;
    EXPECT_TRUE(zqtest::Screenshot(std::string(dir) + "/" + name + ".png"));
}

TEST(Screens, EveryMenuScreenDraws) {
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(zqtest::CopyExampleData())) << game.error();
    // Each Shot follows enough ticks for the screen it names to be drawn.
    game.Ticks(2);
    Shot("title");
    ASSERT_TRUE(game.Press(VK_SPACE));
    game.Tick();
    Shot("start_list");
    ASSERT_TRUE(game.Press(VK_RETURN));
    game.Tick();
    Shot("mode_choice");
    ASSERT_TRUE(game.Press(VK_RETURN));
    game.Ticks(40);
    Shot("opening_script");
    ASSERT_TRUE(game.Press(VK_SPACE));
    ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));
    game.Tick();

    MY_STATUS_ST& s = G.myStatus;
    s.keyItems[0] = 30;
    s.keyItems[1] = 11;
    s.itemCount[0] = 3;
    ASSERT_TRUE(game.Press(VK_ESCAPE));
    game.Tick();
    Shot("field_menu");
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(game.Press(VK_DOWN));
    ASSERT_TRUE(game.Press(VK_RETURN));
    game.Ticks(2);
    Shot("save_screen");
    ASSERT_TRUE(game.Press(VK_ESCAPE));
    game.Tick();
    // Moving the hero to map 0 lets entry 3, three Ups from the save entry 6, open the old map.
    // Two Escapes then close the map and the menu before the castle position is restored.
    G.mapNo = 0;
    G.heroX = 30;
    G.heroY = 30;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(game.Press(VK_UP));
    ASSERT_TRUE(game.Press(VK_RETURN));
    game.Ticks(20);
    Shot("old_map");
    ASSERT_TRUE(game.Press(VK_ESCAPE));
    ASSERT_TRUE(game.Press(VK_ESCAPE));
    G.mapNo = 2;
    G.heroX = 54;
    G.heroY = 55;

    // Status windows of a full record, a low-HP record, an empty slot and a
    // level beyond 99.
    s.level = 42;
    s.hp = 999;
    s.maxHp = 999;
    s.mp = 999;
    s.maxMp = 999;
    s.exp = 9999999;
    for (int i = 0; i < 6; ++i) s.keyItems[i] = 8 + i;
    s.itemCount[0] = s.itemCount[1] = s.itemCount[2] = 9;
    std::strcpy(s.weaponName, SJ(kRenamedItems[2].now));  // the last gear the hero finds:
    std::strcpy(s.armourName, SJ(kRenamedItems[3].now));  // ten bytes, as long as a name can be
    // PresentMap follows each draw for these records, so their shots show the updated window; the
    // level-120 and empty records are drawn without it.
    DrawStatusWindow();
    PresentMap();
    Shot("status_full");
    s.hp = 12;
    DrawStatusWindow();
    PresentMap();
    Shot("status_low_hp");
    s.level = 120;
    DrawStatusWindow();
    Shot("status_level_120");
    // A value-initialised record is all zero, standing for an empty slot.
    MY_STATUS_ST empty{};
    s = empty;
    DrawStatusWindow();
    Shot("status_empty");

    s.level = 12;
    s.hero = 1;
    // With sound off the ending keeps the timing of the ending test: 1000 plus 279 ticks reaches
    // the 1279 ticks it measures to the last letter.
    G.setting.soundOff = 1;
    G.eventNo = 99;
    ChangeScene(SCENE_EVENT, SCENE_FIELD);
    game.Ticks(1000);
    Shot("staff_roll");
    game.Ticks(279);
    Shot("the_end");
    G.eventNo = 98;
    ChangeScene(SCENE_EVENT, SCENE_FIELD);
    // 7 of 9 right makes the results screen show 77.
    s.questionsAsked = 9;
    s.questionsRight = 7;
    game.Ticks(2);
    Shot("results");
}

}  // namespace
