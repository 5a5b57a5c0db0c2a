// Chance rolls, look-ups and the two damage formulas of the battle.
#pragma once

#include <cstdint>

bool EnemySkillRoll();
bool HeroSkillRoll();
bool HasEnemySkill(int32_t id);
bool HasKeyItem(int32_t item);
void HeroDamage();
void EnemyDamage();

// What a worn weapon adds to the hero's blow, or worn armour to the hero's
// defence, by item number (weapons 32..47, armours 48..55); 0 for the rest.
constexpr int32_t GearBonus(int32_t item) {
    switch (item) {
        case 33:
            return 4;
        case 47:
            return 12;  // also the only weapon that hurts enemy 61
        case 49:
            return 4;
        case 50:
            return 10;
        case 51:
            return 15;
        default:
            return 0;
    }
}

// The divisor d of a chance roll (success one time in d) for the current
// enemy's level and for the hero's level.
int32_t EnemySkillDivisor();
int32_t HeroSkillDivisor();
