// Every piece of game state as plain data: the records and the shared
// scalars that the scenes read and write. One global instance, G; a test gets
// a fresh game by calling ResetGameState().
#pragma once

#include <cstdint>

#include "data/records.h"

enum Scene : int32_t {
    SCENE_FIELD = 0,
    SCENE_WALK = 1,
    SCENE_ENCOUNTER = 2,
    SCENE_ENEMY_TURN = 3,
    SCENE_EVENT = 5,
    SCENE_QUIZ = 6,
    SCENE_VICTORY = 7,
    SCENE_MENU = 8,
    SCENE_TITLE = 9,
    SCENE_TREASURE = 10,
    SCENE_SCRIPT = 11,
};

// Windows virtual-key codes the scenes compare.
enum VirtualKey : int32_t {
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_SPACE = 32,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_NUMPAD0 = 96,
    VK_F4 = 115,
};

constexpr int kScriptBlockSize = 2097152;
constexpr int kQuestionCount = 1000;
constexpr int32_t kNoBattle = 9999;

struct GameState {
    // Records.
    GAME_DATA_ST gameData;
    MY_STATUS_ST myStatus;
    MY_STATUS_ST statusBackup;
    MY_STATUS_ST saveSlots[3];
    SETTING_ST setting;
    QUIZ_ST quizBank[kQuestionCount];
    uint8_t scriptBlock[kScriptBlockSize];
    char appDir[256];

    // Shell and scene controller.
    int32_t scene, returnScene, subStep;
    int32_t keyCode, keyWait;
    int32_t frameCount;
    int32_t eventCooldown;
    int32_t mouseX, mouseY;
    int32_t answerTime;

    // Shared field state.
    int32_t mapNo, heroX, heroY, viewX, viewY;
    int32_t eventNo, scriptNo, zoneNo, encounterCount, pendingWarp, ringActive;
    int32_t stepDX, stepDY, stepTicks;

    // Battle.
    int32_t enemyNo, scriptedBattle, enemyHp, damage, skillState, enemySkill, combo;
    int32_t expReward, dropReward, questionsThisBattle;
    int32_t quizPhase, quizStep, questionNo, rightAnswer, answeredRight, chosenAnswer;
    char questionText[1024];
    char answerText[4][32];
    uint8_t questionUsed[kQuestionCount];

    // Text drawn character by character (script and question crawl).
    int32_t textX, textY;

    // Event scripts.
    uint8_t scriptPage[512];
    int32_t pageCursor;
    uint32_t scriptColour;  // TColor
    int32_t progressBeforeRevival;

    // Menus and title.
    int32_t menuCursor, listCursor, modeChoice;

    // Ending.
    int32_t endingTicks, endingWait;

    // Sound flags.
    int32_t sePlaying, musicPlaying;

    // The one random generator of the game.
    uint32_t randSeed;
};

extern GameState G;

// Zeroes every record and variable, as at program start.
void ResetGameState();

// Hero table: names (Shift-JIS, NUL-padded) and starting values.
struct HeroStart {
    int16_t hp, mp, attack, defence;
};
extern const HeroStart kHeroStart[3];
// Shift-JIS name of hero n (0..2); an empty string for any other value.
const char* HeroName(int hero);

// Timer1 interval in ms for each speedIndex.
extern const int32_t frameIntervalTable[5];
