// What the battle scenes share: the skill states, the enemy skill ids, the
// current enemy record and the keys a battle answers to.
#pragma once

#include <cstdint>

#include "data/records.h"

enum SkillState : int32_t {
    SKILL_NONE = 0,
    SKILL_PONDER = 2,    // hero 0: a longer clock, blocks the enemy's haste
    SKILL_RECKLESS = 4,  // hero 2: a short clock, harder blows both ways
    SKILL_INSIGHT = 5,   // hero 1 or the compass: two wrong choices greyed
    SKILL_CHATTER = 6,   // hero 1: a weaker enemy attack base
    SKILL_HASTE = 7,     // enemy: a shorter clock
};

enum EnemySkillId : int32_t {
    ENEMY_SKILL_HEAL = 1,
    ENEMY_SKILL_HASTE = 2,
    ENEMY_SKILL_CANCEL = 3,
    ENEMY_SKILL_CRITICAL = 4,
    ENEMY_SKILL_TORNADO = 5,
    ENEMY_SKILL_EXPLOSION = 6,
};

// Key codes of the digit row and the numeric keypad.
constexpr int32_t kKey1 = 0x31, kKey2 = 0x32, kKey4 = 0x34;
constexpr int32_t kPad1 = 0x61, kPad2 = 0x62, kPad4 = 0x64;
constexpr int32_t kKeyX = 88, kKeyZ = 90;

// The record of enemy `enemyNo`. A number outside the table yields an empty
// record instead of reading past it.
const ENEMY_ST& CurrentEnemy();

// True when a 16-byte worn name equals the 32-byte item name byte for byte up
// to its terminating NUL.
bool SameItemName(const char (&worn)[16], const char (&item)[32]);

// Clamps a 64-bit intermediate back into the 32-bit range of the game's
// variables, so that absurd record values saturate instead of wrapping.
int32_t Saturate32(int64_t v);
