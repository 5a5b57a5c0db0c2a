// The game's fixed-layout records. Three of them are also file formats, so
// every field sits at a fixed byte offset and every size is checked below.
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// 64 bytes per enemy; the name takes bytes 0..15, and the loader puts a NUL in its last byte so a
// full name stays inside it.
struct ENEMY_ST {
    char name[16];
    int16_t level;
    int16_t maxHp;
    int16_t exp;
    int16_t dropItem;
    int16_t dropDivisor;
    int16_t defence;
    int16_t skills[4];
    uint8_t reserved[28];
};

// Copied whole into G.gameData by the loader: 12288 map bytes (3 by 64 by 64) end at 0x3000, 64
// names of 32 bytes end at 0x3800, and 128 enemies of 64 bytes fill 0x4000..0x5FFF, 24576 bytes in
// all.
struct GAME_DATA_ST {
    uint8_t map[3][64][64];  // [map][x][y]; bit 7 = blocked, low 7 bits = cell code
    char itemName[64][32];
    int8_t chestContents[32];
    int32_t pictureSize[5];
    uint8_t reserved1[12];
    // ApplyPlayerBank clamps this to 0..kQuestionCount and puts a player bank's questions after
    // that many, then writes the bank's count into generalQuestionCount.
    int32_t fanQuestionCount;
    int32_t generalQuestionCount;
    uint8_t reserved2[1976];
    ENEMY_ST enemy[128];
};

// One 512-byte save slot; three of them make the first 1536 bytes of the save file, and the slot
// in play is G.myStatus.
struct MY_STATUS_ST {
    int16_t level;  // 0 marks an empty save slot
    int16_t hero;
    int16_t hp;
    int16_t maxHp;
    int16_t mp;
    int16_t maxMp;
    int32_t exp;
    int32_t attack;
    int32_t defence;
    int32_t zeroedOnDefeat;
    int32_t quizMode;
    char weaponName[16];
    char armourName[16];
    int32_t itemCount[4];  // count of item n at index n - 1; the fourth entry is reserved
    int32_t keyItems[6];
    // 128 flags, eight to a byte: flag n is bit n % 8 of byte n / 8.
    uint8_t eventFlags[16];
    // The save check accepts only map 0..2 and x and y in 0..63 here.
    int32_t savedX;
    int32_t savedY;
    int32_t savedMap;
    uint8_t chestOpened[32];
    int16_t scriptProgress[32];
    int32_t questionsAsked;
    int32_t questionsRight;
    // The last byte is forced to NUL when a slot is read, so at most 31 bytes of name remain.
    char placeName[32];
    int32_t savedZone;
    uint8_t reserved1[8];
    int32_t steps;
    uint8_t reserved2[228];
};

struct QUIZ_ST {
    char question[160];
    char answer[4][40];
};

// The 512-byte block after the three slots; speedIndex outside 0..4 is treated as 0 when the
// ending restores the frame interval, and a nonzero soundOff skips the wait for the ending music.
struct SETTING_ST {
    int32_t soundOff;
    int32_t speedIndex;
    int32_t easyMode;
    uint8_t reserved[500];
};

#pragma pack(pop)

// Packing to 1 leaves no padding, so these sizes are the on-disk sizes; a field added without
// shrinking a reserved block fails here at compile time.
static_assert(sizeof(ENEMY_ST) == 64, "ENEMY_ST not 64!");
static_assert(sizeof(GAME_DATA_ST) == 24576, "GAME_DATA_ST not 24576!");
static_assert(sizeof(MY_STATUS_ST) == 512, "MY_STATUS_ST not 512!");
static_assert(sizeof(QUIZ_ST) == 320, "QUIZ_ST not 320!");
static_assert(sizeof(SETTING_ST) == 512, "SETTING_ST not 512!");

static_assert(offsetof(ENEMY_ST, level) == 0x10);
static_assert(offsetof(ENEMY_ST, maxHp) == 0x12);
static_assert(offsetof(ENEMY_ST, exp) == 0x14);
static_assert(offsetof(ENEMY_ST, dropItem) == 0x16);
static_assert(offsetof(ENEMY_ST, dropDivisor) == 0x18);
static_assert(offsetof(ENEMY_ST, defence) == 0x1a);
static_assert(offsetof(ENEMY_ST, skills) == 0x1c);
static_assert(offsetof(ENEMY_ST, reserved) == 0x24);

// 0x3000 is the 12288 map bytes; reserved2 runs from 0x3848 for 1976 bytes to end exactly at
// 0x4000.
static_assert(offsetof(GAME_DATA_ST, itemName) == 0x3000);
static_assert(offsetof(GAME_DATA_ST, chestContents) == 0x3800);
static_assert(offsetof(GAME_DATA_ST, pictureSize) == 0x3820);
static_assert(offsetof(GAME_DATA_ST, reserved1) == 0x3834);
static_assert(offsetof(GAME_DATA_ST, fanQuestionCount) == 0x3840);
static_assert(offsetof(GAME_DATA_ST, generalQuestionCount) == 0x3844);
static_assert(offsetof(GAME_DATA_ST, reserved2) == 0x3848);
static_assert(offsetof(GAME_DATA_ST, enemy) == 0x4000);

static_assert(offsetof(MY_STATUS_ST, hero) == 0x002);
static_assert(offsetof(MY_STATUS_ST, hp) == 0x004);
static_assert(offsetof(MY_STATUS_ST, maxHp) == 0x006);
static_assert(offsetof(MY_STATUS_ST, mp) == 0x008);
static_assert(offsetof(MY_STATUS_ST, maxMp) == 0x00a);
static_assert(offsetof(MY_STATUS_ST, exp) == 0x00c);
static_assert(offsetof(MY_STATUS_ST, attack) == 0x010);
static_assert(offsetof(MY_STATUS_ST, defence) == 0x014);
static_assert(offsetof(MY_STATUS_ST, zeroedOnDefeat) == 0x018);
static_assert(offsetof(MY_STATUS_ST, quizMode) == 0x01c);
static_assert(offsetof(MY_STATUS_ST, weaponName) == 0x020);
static_assert(offsetof(MY_STATUS_ST, armourName) == 0x030);
static_assert(offsetof(MY_STATUS_ST, itemCount) == 0x040);
static_assert(offsetof(MY_STATUS_ST, keyItems) == 0x050);
static_assert(offsetof(MY_STATUS_ST, eventFlags) == 0x068);
static_assert(offsetof(MY_STATUS_ST, savedX) == 0x078);
static_assert(offsetof(MY_STATUS_ST, savedY) == 0x07c);
static_assert(offsetof(MY_STATUS_ST, savedMap) == 0x080);
static_assert(offsetof(MY_STATUS_ST, chestOpened) == 0x084);
static_assert(offsetof(MY_STATUS_ST, scriptProgress) == 0x0a4);
static_assert(offsetof(MY_STATUS_ST, questionsAsked) == 0x0e4);
static_assert(offsetof(MY_STATUS_ST, questionsRight) == 0x0e8);
static_assert(offsetof(MY_STATUS_ST, placeName) == 0x0ec);
static_assert(offsetof(MY_STATUS_ST, savedZone) == 0x10c);
static_assert(offsetof(MY_STATUS_ST, reserved1) == 0x110);
static_assert(offsetof(MY_STATUS_ST, steps) == 0x118);
static_assert(offsetof(MY_STATUS_ST, reserved2) == 0x11c);

static_assert(offsetof(QUIZ_ST, answer) == 0x0a0);
static_assert(offsetof(SETTING_ST, speedIndex) == 0x004);
static_assert(offsetof(SETTING_ST, easyMode) == 0x008);
static_assert(offsetof(SETTING_ST, reserved) == 0x00c);

// Item count of consumable n (1..3) — the record keeps item n at index n - 1.
inline int32_t& ItemCount(MY_STATUS_ST& s, int n) { return s.itemCount[n - 1]; }

// Cell byte of map m at column x, row y.
inline uint8_t& MapCell(GAME_DATA_ST& d, int m, int x, int y) { return d.map[m][x][y]; }
