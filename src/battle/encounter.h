// The start of every battle: the wipe, the battle window, fight or flee.
#pragma once

#include <cstdint>

void SceneEncounter();
void DrawEnemyWindow();
void ResetQuiz();

// The flight roll succeeds when one draw % 100 is this value or less.
int32_t FlightChance(int32_t heroLevel, int32_t enemyLevel);
// Width in pixels of the yellow part of the enemy's 250-pixel hit-point bar.
int32_t EnemyHpBarWidth(int32_t hp, int32_t maxHp);
// The key a click at (x, y) stands for while the encounter asks fight or
// flee: on 【１】戦う key 1, on 【２】逃げる key 2; else 0.
int EncounterKeyAt(int x, int y);
