#include "battle/battle_common.h"

#include <cstdint>
#include <limits>

#include "app/game_state.h"

const ENEMY_ST& CurrentEnemy() {
    static const ENEMY_ST kNoEnemy{};
    constexpr int32_t kEnemies = sizeof(G.gameData.enemy) / sizeof(G.gameData.enemy[0]);
    if (G.enemyNo < 0 || G.enemyNo >= kEnemies) return kNoEnemy;
    return G.gameData.enemy[G.enemyNo];
}

bool SameItemName(const char (&worn)[16], const char (&item)[32]) {
    // The worn name may fill all 16 bytes without a NUL; past its end it
    // counts as terminated, so a longer item name never matches.
    for (int i = 0; i < 32; ++i) {
        const char a = i < 16 ? worn[i] : '\0';
        if (a != item[i]) return false;
        if (a == '\0') return true;
    }
    return true;
}

int32_t Saturate32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
