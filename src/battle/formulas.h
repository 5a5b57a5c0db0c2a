// Chance rolls, look-ups and the two damage formulas of the battle.
#pragma once

#include <cstdint>

bool EnemySkillRoll();
bool HeroSkillRoll();
bool HasEnemySkill(int32_t id);
bool HasKeyItem(int32_t item);
void HeroDamage();
void EnemyDamage();
