// Chance rolls, look-ups and the two damage formulas of the battle.
#pragma once

#include <cstdint>

bool EnemySkillRoll();
bool HeroSkillRoll();
bool HasEnemySkill(int32_t id);
bool HasKeyItem(int32_t item);
void HeroDamage();
void EnemyDamage();

// The divisor d of a chance roll (success one time in d) for the current
// enemy's level and for the hero's level.
int32_t EnemySkillDivisor();
int32_t HeroSkillDivisor();
