#include "battle/formulas.h"

bool EnemySkillRoll() { return false; }
bool HeroSkillRoll() { return false; }
bool HasEnemySkill(int32_t) { return false; }
bool HasKeyItem(int32_t) { return false; }
void HeroDamage() {}
void EnemyDamage() {}
