#include "battle/formulas.h"

#include <cstdint>

#include "app/game_state.h"
#include "battle/battle_common.h"
#include "data/random.h"

namespace {

// One in d, with d growing smaller as the level rises.
constexpr int32_t levelBracketDivisors[8] = {14, 12, 10, 9, 8, 7, 6, 2};

// Any remainder below the smallest divisor gives the same odds; one is used.
constexpr int32_t kRollHit = 1;

// The weapon that alone hurts the shielded enemy.
constexpr int kHolySword = 47;
constexpr int32_t kShieldedEnemy = 61;

bool Roll(int32_t divisor) { return Rand() % divisor == kRollHit; }

// Part of the blow that a draw adds: up to a tenth of the base. A base of 0
// or below cannot be divided by, so it adds nothing.
int64_t RandomTerm(int32_t draw, int64_t base) { return base > 0 ? (draw % base) / 10 : 0; }

// The bonus of the worn weapon or armour: items first..last are looked up by
// the name the hero wears.
int64_t WornBonus(const char (&worn)[16], int32_t first, int32_t last) {
    for (int32_t n = first; n <= last; ++n)
        if (GearBonus(n) != 0 && SameItemName(worn, G.gameData.itemName[n])) return GearBonus(n);
    return 0;
}

}  // namespace

int32_t EnemySkillDivisor() {
    const int32_t level = CurrentEnemy().level;
    int index;
    if (level < 5) {
        index = 0;
    } else if (level < 10) {
        index = 1;
    } else if (level < 15) {
        index = 2;
    } else if (level < 20) {
        index = 3;
    } else if (level < 30) {
        index = 5;  // enemies skip the bracket of eight
    } else if (level < 45) {
        index = 6;
    } else {
        index = 7;
    }
    return levelBracketDivisors[index];
}

int32_t HeroSkillDivisor() {
    const int32_t level = G.myStatus.level;
    int index;
    if (level < 10) {
        index = 0;
    } else if (level < 15) {
        index = 1;
    } else if (level < 20) {
        index = 2;
    } else if (level < 25) {
        index = 3;
    } else if (level < 30) {
        index = 4;
    } else if (level < 40) {
        index = 5;
    } else if (level < 60) {
        index = 6;
    } else {
        index = 7;
    }
    return levelBracketDivisors[index];
}

bool EnemySkillRoll() { return Roll(EnemySkillDivisor()); }
bool HeroSkillRoll() { return Roll(HeroSkillDivisor()); }

bool HasEnemySkill(int32_t id) {
    for (int16_t s : CurrentEnemy().skills) {
        if (s == id) return true;
    }
    return false;
}

bool HasKeyItem(int32_t item) {
    for (int32_t k : G.myStatus.keyItems) {
        if (k == item) return true;
    }
    return false;
}

void HeroDamage() {
    const MY_STATUS_ST& me = G.myStatus;
    const auto& names = G.gameData.itemName;
    int64_t a = me.attack;
    a += WornBonus(me.weaponName, 32, 47);
    const int64_t d = int64_t{CurrentEnemy().defence} * 2 + 2;
    const int32_t r = Rand();
    int64_t damage = a - d + RandomTerm(r, a);
    // The combo counter already includes this answer, so the chain bonus
    // starts with the second right answer in a row.
    if (G.combo >= 2) {
        const int64_t k = G.combo - 1;
        int64_t bonus = k * damage * 15 / 100;
        if (bonus <= 0) bonus = k;
        damage += bonus;
    }
    if (G.setting.easyMode != 0) damage = damage * 120 / 100;
    if (damage <= 1) damage = 1;
    if (G.enemyNo == kShieldedEnemy && !SameItemName(me.weaponName, names[kHolySword])) damage = 0;
    G.damage = Saturate32(damage);
}

void EnemyDamage() {
    const MY_STATUS_ST& me = G.myStatus;
    int64_t def = me.defence;
    def += WornBonus(me.armourName, 48, 55);
    int64_t b = int64_t{CurrentEnemy().level} * 4 + 4;
    if (G.setting.easyMode != 0) b = b * 80 / 100;
    if (G.skillState == SKILL_CHATTER) b = b * 65 / 100;
    const int32_t r = Rand();
    int64_t damage = b - def + RandomTerm(r, b);
    // Even a well-armoured hero feels every blow a little.
    if (damage <= 1) damage = Rand() % 3 + 1;
    G.damage = Saturate32(damage);
}
