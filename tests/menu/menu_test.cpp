// The title, the field menu, saving and continuing, and the two endings,
// played on the example world as a player would.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "ending/ending.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "support/game_driver.h"
#include "support/headless.h"

namespace {

using zqtest::GameDriver;

class Menus : public ::testing::Test {
 protected:
    // Each test copies the example world to a fresh directory, so saves never leak between tests.
    // Tests that loop call SetUp again to restart the program.
    void SetUp() override {
        dir_ = zqtest::CopyExampleData();
        ASSERT_TRUE(game_.Start(dir_)) << game_.error();
    }
    // Title to the field with hero 0 in the given quiz mode.
    void NewGame(int mode) {
        // Space leaves the title and Enter picks the first start entry. One Down selects mode 1 on
        // the mode choice, Enter confirms it, and Space answers the opening script's wait.
        ASSERT_TRUE(game_.Press(VK_SPACE));
        ASSERT_TRUE(game_.Press(VK_RETURN));
        if (mode == 1) {
            ASSERT_TRUE(game_.Press(VK_DOWN));
        }
        ASSERT_TRUE(game_.Press(VK_RETURN));
        ASSERT_EQ(G.scene, SCENE_SCRIPT);
        ASSERT_TRUE(game_.Press(VK_SPACE));  // the opening's wait
        ASSERT_TRUE(game_.RunUntilScene(SCENE_FIELD));
    }
    // Opens the field menu and chooses an entry.
    void Choose(int entry) {
        // Escape opens the menu at entry 0, so entry Downs reach the wanted one.
        ASSERT_TRUE(game_.Press(VK_ESCAPE));
        for (int i = 0; i < entry; ++i) ASSERT_TRUE(game_.Press(VK_DOWN));
        ASSERT_TRUE(game_.Press(VK_RETURN));
        game_.Tick();  // the chosen command acts on the next frame
    }
    std::vector<uint8_t> SaveFile() {
        // Reads the whole save file from the world directory as raw bytes.
        std::ifstream in(dir_ + "KTSAVE.BIN", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    bool Logged(const std::string& needle) {
        for (const std::string& line : PlatformLog().mediaLog)
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }
    std::string dir_;
    GameDriver game_;
};

TEST_F(Menus, ANewGameInEitherModeStartsWithTheOpeningScript) {
    for (int mode : {0, 1}) {
        SetUp();
        NewGame(mode);
        EXPECT_EQ(G.myStatus.quizMode, mode);
        EXPECT_EQ(G.mapNo, 2);
        EXPECT_EQ(G.heroX, 54);
        EXPECT_EQ(G.heroY, 55);
        EXPECT_TRUE(Form1->Image3.Visible);
    }
}

TEST_F(Menus, TheStartListPreviewsUsedAndEmptySlots) {
    G.saveSlots[1].level = 7;
    G.saveSlots[1].hero = 2;
    G.saveSlots[1].maxHp = G.saveSlots[1].hp = 50;
    ASSERT_TRUE(game_.Press(VK_SPACE));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(game_.Press(VK_DOWN));
    // Cursor 4 previews slot 1 by loading its level and hero into myStatus, and cursor 5 previews
    // an empty record. Enter on that empty entry leaves the title at subStep 3, and Down there
    // cannot go past 5.
    EXPECT_EQ(G.listCursor, 4);
    EXPECT_EQ(G.myStatus.level, 7);
    EXPECT_EQ(G.myStatus.hero, 2);
    EXPECT_EQ(G.mapNo, 2);
    ASSERT_TRUE(game_.Press(VK_DOWN));
    EXPECT_EQ(G.myStatus.level, 0);  // the grey preview of an empty slot
    ASSERT_TRUE(game_.Press(VK_RETURN));
    game_.Ticks(3);
    EXPECT_EQ(G.scene, SCENE_TITLE);
    EXPECT_EQ(G.subStep, 3);
    EXPECT_EQ(G.listCursor, 5);
    ASSERT_TRUE(game_.Press(VK_DOWN));  // the last entry: nothing happens
    EXPECT_EQ(G.listCursor, 5);
}

TEST_F(Menus, SavingIntoTheThirdSlotAndContinuingAfterARestart) {
    NewGame(1);
    // One step left makes the saved position differ from the new-game start, so the continue check
    // can tell them apart.
    ASSERT_TRUE(game_.Press(VK_LEFT));
    ASSERT_TRUE(game_.RunUntilScene(SCENE_FIELD));
    int x = G.heroX, y = G.heroY;
    // Entry 6 opens the save screen, and two Downs choose its third entry. subStep 402 is the
    // confirmation that ignores Escape.
    Choose(6);
    ASSERT_TRUE(game_.Press(VK_DOWN));
    ASSERT_TRUE(game_.Press(VK_DOWN));
    ASSERT_TRUE(game_.Press(VK_RETURN));
    EXPECT_EQ(G.subStep, 402);
    ASSERT_TRUE(game_.Press(VK_ESCAPE));  // only Space or Enter leave
    EXPECT_EQ(G.subStep, 402);
    ASSERT_TRUE(game_.Press(VK_RETURN));
    EXPECT_EQ(G.scene, SCENE_FIELD);

    std::vector<uint8_t> file = SaveFile();
    ASSERT_EQ(file.size(), 2048u);
    // The file is 2048 bytes; the first 1024 stay zero and the record written sits at offset 1024.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(file[i], 0) << i;
    MY_STATUS_ST slot;
    std::memcpy(&slot, file.data() + 1024, sizeof slot);
    EXPECT_EQ(slot.level, 1);
    EXPECT_EQ(slot.savedX, x);
    EXPECT_EQ(slot.savedY, y);
    EXPECT_EQ(slot.savedMap, 2);

    // A fresh program start on the same directory.
    ASSERT_TRUE(game_.Start(dir_));
    ASSERT_TRUE(game_.Press(VK_SPACE));
    // After a restart on the same directory, five Downs reach the continue entry for that record.
    // The view is rebuilt from the saved cell, e.g. 16*x-96.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(game_.Press(VK_DOWN));
    ASSERT_TRUE(game_.Press(VK_RETURN));
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(G.heroX, x);
    EXPECT_EQ(G.heroY, y);
    EXPECT_EQ(G.mapNo, 2);
    EXPECT_EQ(G.viewX, 16 * x - 96);
    EXPECT_EQ(G.myStatus.quizMode, 1);
}

TEST_F(Menus, ConsumablesAndConcentration) {
    NewGame(0);
    MY_STATUS_ST& s = G.myStatus;
    s.itemCount[0] = 1;
    s.hp = s.maxHp;
    // The herb is used up even at full HP, and 'Z' closes its message.
    Choose(0);  // a herb at full HP is used up and gains nothing
    EXPECT_EQ(s.itemCount[0], 0);
    EXPECT_EQ(s.hp, s.maxHp);
    ASSERT_TRUE(game_.Press('Z'));
    EXPECT_EQ(G.scene, SCENE_FIELD);

    s.hp = static_cast<int16_t>(s.maxHp - 3);
    s.mp = 5;
    // Entry 5 spends 1 MP and brings HP from maxHp-3 to maxHp. With 0 MP, HP stays at 1 and
    // care.wav is logged instead.
    Choose(5);
    EXPECT_EQ(s.mp, 4);
    EXPECT_EQ(s.hp, s.maxHp);
    ASSERT_TRUE(game_.Press(VK_RETURN));

    s.hp = 1;
    s.mp = 0;
    PlatformLog().mediaLog.clear();
    Choose(5);
    EXPECT_EQ(s.hp, 1);
    EXPECT_TRUE(Logged("care.wav"));
    ASSERT_TRUE(game_.Press(VK_RETURN));

    s.itemCount[2] = 2;
    s.mp = 0;
    // Entry 2 fills both HP and MP and uses one of the two.
    Choose(2);
    EXPECT_EQ(s.hp, s.maxHp);
    EXPECT_EQ(s.mp, s.maxMp);
    EXPECT_EQ(s.itemCount[2], 1);
}

TEST_F(Menus, TheOldMapWorksOnlyOnTheOutdoorMapAndTheRingAnywhereButCastles) {
    NewGame(0);
    // Items 30 and 11 in slots 0 and 1 make entries 3 and 4 usable; NewGame left the hero on map
    // 2.
    G.myStatus.keyItems[0] = 30;
    G.myStatus.keyItems[1] = 11;
    Choose(3);  // in a castle: the old map cannot be used
    EXPECT_EQ(G.subStep, 1);
    Form1->Image4.Canvas.brushColor = 0;
    ASSERT_TRUE(game_.Press(VK_DOWN));
    ASSERT_TRUE(game_.Press(VK_RETURN));  // nor the ring
    game_.Tick();
    EXPECT_EQ(G.ringActive, 0);
    ASSERT_TRUE(game_.Press(VK_ESCAPE));

    // On map 0, entry 3 opens the old map at subStep 101, which only Escape closes. It returns to
    // the menu with the cursor still on 3, so one Down reaches the ring.
    G.mapNo = 0;
    Choose(3);
    EXPECT_EQ(G.subStep, 101);
    ASSERT_TRUE(game_.Press(VK_RETURN));  // Enter does not close the old map
    EXPECT_EQ(G.subStep, 101);
    ASSERT_TRUE(game_.Press(VK_ESCAPE));
    game_.Tick();
    EXPECT_EQ(G.subStep, 1);
    EXPECT_EQ(G.menuCursor, 3);
    ASSERT_TRUE(game_.Press(VK_DOWN));
    ASSERT_TRUE(game_.Press(VK_RETURN));
    game_.Tick();
    EXPECT_EQ(G.ringActive, 1);
}

TEST_F(Menus, QuitAsksAndCancelReturnsToTheField) {
    NewGame(0);
    ASSERT_TRUE(game_.Press(VK_ESCAPE));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(game_.Press(VK_DOWN));
    // Four cancelling answers, one per tick from 0 to 3, make the quit question answer No. The
    // field then resumes, and a Right key still starts a walk.
    InputEvent cancel;
    cancel.kind = InputEvent::Answer;
    cancel.ok = false;
    std::vector<InputEvent> events;
    for (int i = 0; i < 4; ++i) {
        cancel.tick = i;
        events.push_back(cancel);
    }
    Platform().SetInput(events);
    ASSERT_TRUE(game_.Press(VK_RETURN));
    game_.Tick();
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_FALSE(Form1->closed);
    ASSERT_TRUE(game_.Press(VK_RIGHT));  // keys still work
    EXPECT_EQ(G.scene, SCENE_WALK);

    ASSERT_TRUE(game_.RunUntilScene(SCENE_FIELD));
    // With no scripted answers left, the same choice closes the form, stops Timer1 and shows a
    // final message box.
    Platform().SetInput({});
    ASSERT_TRUE(game_.Press(VK_ESCAPE));
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(game_.Press(VK_DOWN));
    ASSERT_TRUE(game_.Press(VK_RETURN));
    game_.Tick();
    EXPECT_TRUE(Form1->closed);
    EXPECT_FALSE(Form1->Timer1.Enabled);
    ASSERT_GE(PlatformLog().messageBoxes.size(), 2u);
    EXPECT_EQ(PlatformLog().messageBoxes.back(), "お疲れ様でした");
}

class Ending : public Menus {
 protected:
    // Runs the ending from its first tick; returns the ticks from step 0 to
    // the last letter and from there to the end of the ending.
    void Run(int* toLastLetter, int* afterLastLetter) {
        G.eventNo = 99;
        ChangeScene(SCENE_EVENT, SCENE_FIELD);
        int ticks = 0;
        while (G.subStep != 100) {
            game_.Tick();
            ++ticks;
            ASSERT_LT(ticks, 5000);
        }
        *toLastLetter = ticks;
        ticks = 0;
        while (G.scene == SCENE_EVENT) {
            game_.Tick();
            ++ticks;
            ASSERT_LT(ticks, 5000);
        }
        *afterLastLetter = ticks;
    }
};

TEST_F(Ending, TimingAndTheTwoWaysOn) {
    NewGame(0);
    G.setting.soundOff = 1;
    // With item 31 and sound off, the last letter comes after 1279 ticks and the ending takes 103
    // more. It returns to the field on map 2 at (54,32), with viewY 16*32-64 = 448, full HP and a
    // 28 ms timer.
    G.myStatus.keyItems[3] = 31;
    G.myStatus.hp = 1;
    int first = 0, second = 0;
    Run(&first, &second);
    EXPECT_EQ(first, 1279);
    EXPECT_EQ(second, 103);
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(G.mapNo, 2);
    EXPECT_EQ(G.heroX, 54);
    EXPECT_EQ(G.heroY, 32);
    EXPECT_EQ(G.viewY, 448);
    EXPECT_EQ(G.myStatus.hp, G.myStatus.maxHp);
    EXPECT_EQ(Form1->Timer1.Interval, 28);

    // Without item 31, the ending goes to the title and resets the record to level 1 and hero 0.
    G.myStatus.keyItems[3] = 0;
    G.myStatus.level = 9;
    Run(&first, &second);
    EXPECT_EQ(G.scene, SCENE_TITLE);
    EXPECT_EQ(G.myStatus.level, 1);
    EXPECT_EQ(G.myStatus.hero, 0);
}

TEST_F(Ending, MissingEndingMusicGoesOnAsWithSoundOff) {
    NewGame(0);
    G.setting.soundOff = 0;  // sound on, but the example world ships no music
    int first = 0, second = 0;
    Run(&first, &second);
    // Even with sound on, the part after the last letter still takes 103 ticks, as with sound off.
    EXPECT_EQ(second, 103);
    EXPECT_EQ(G.scene, SCENE_TITLE);
}

TEST_F(Ending, ResultsShowTheRateAndNeverDivideByZero) {
    NewGame(0);
    G.myStatus.questionsAsked = 9;
    G.myStatus.questionsRight = 7;
    // 7 right of 9 asked gives 77, the fraction 77.7 cut down.
    EXPECT_EQ(CorrectRate(G.myStatus), 77);
    G.myStatus.questionsAsked = 0;
    G.myStatus.questionsRight = 0;
    // Event 98 with no questions asked turns both counters into 1, so the rate reads 100 instead
    // of dividing by zero.
    G.eventNo = 98;
    ChangeScene(SCENE_EVENT, SCENE_FIELD);
    game_.Ticks(50);
    EXPECT_EQ(G.scene, SCENE_EVENT);
    EXPECT_EQ(G.myStatus.questionsAsked, 1);
    EXPECT_EQ(G.myStatus.questionsRight, 1);
    EXPECT_EQ(CorrectRate(G.myStatus), 100);
    EXPECT_FALSE(Form1->Image3.Visible);
}

}  // namespace
