// Plays the real game through its state: walks to waypoints by the shortest
// free path, examines, fights every battle answering with a chosen accuracy,
// and grinds levels where the walkthrough says so.
#pragma once

#include <cstdint>
#include <string>

#include "support/game_driver.h"

namespace zqtest {

// A fresh copy of the built real world (KT.DAT, QZ.DAT, pictures) in a new
// temporary directory, with a trailing '/'.
std::string CopyRealData();

struct AutopilotStats {
    int64_t ticks = 0;
    int battles = 0;
    int defeats = 0;
    int questions = 0;
    int level = 0;
    int heals = 0;
    int reloads = 0;          // lost scripted battles played again from before the talk
    std::string reloadLines;  // the walkthrough lines where that happened
    std::string stoppedAt;    // the walkthrough line that could not be done
};

class Autopilot {
 public:
    Autopilot(GameDriver& game, int accuracyPercent, uint32_t seed);
    // Title to the field with hero `hero` in quiz mode `mode`.
    bool NewGame(int hero, int mode);
    // Follows the walkthrough file; true when every line was done. Stops early
    // when the game reaches map event `stopEvent` (98 or 99).
    bool Follow(const std::string& walkthroughPath, int stopEvent);
    const AutopilotStats& stats() const { return stats_; }
    // Writes every key it gives into `replay` as replay lines, so that the
    // real program plays the same game from a file. A lost scripted battle is
    // then played again as a player would: slot 1 is saved before every talk
    // and continued from the title.
    void RecordTo(std::string* replay) { replay_ = replay; }
    // Answers wrong in the first scripted battle, so that the hero loses it once.
    void LoseFirstScriptedBattle() { loseScripted_ = true; }
    // The tick of the talk that began the last scripted battle so far (-1: none).
    int64_t lastScriptedTalkTick() const { return lastScriptedTalk_; }

 private:
    bool WalkTo(int map, int x, int y);
    bool Examine();
    // Grinds on wild ground near the hero from which the next waypoint
    // (nextMap, nextX, nextY) stays in reach.
    bool Grind(int level, int nextMap, int nextX, int nextY);
    // Runs frames, answering whatever the game asks, until the hero stands on
    // the field waiting for a key. False after too many frames.
    bool SettleOnField(int limit = 200000);
    void Frame();
    bool StepToward(int dx, int dy);
    // After a lost random battle the hero wakes at the castle: walks back over
    // the maps to the cell where that fight began. False if there is no way.
    bool Recover();
    // On the field with hp below half: concentration from the field menu
    // turns mp into hp, as a careful player does between fights.
    bool Heal();
    bool MenuKey(int key);
    int Draw(int n);
    // A key given to the game (and written into the recording).
    void Key(int key);
    // As GameDriver::Press, through Key.
    bool Press(int key);
    bool SaveSlot1();
    bool ContinueSlot1();

    GameDriver& game_;
    int accuracy_;
    uint32_t seed_;
    AutopilotStats stats_;
    bool defeated_ = false;
    int stopEvent_ = 98;
    int line_ = 0;
    int fightMap_ = 0, fightX_ = 0, fightY_ = 0;
    std::string* replay_ = nullptr;
    bool loseScripted_ = false;
    int scriptedBattles_ = 0;
    int64_t lastScriptedTalk_ = -1;
};

}  // namespace zqtest
