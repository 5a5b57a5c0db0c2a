#include "battle/experience.h"

#include <cstdint>

#include "app/game_state.h"
#include "battle/battle_common.h"

namespace {

// Experience that level i adds to the threshold; q = i div 4 makes the
// curve steepen in steps of four levels.
int64_t LevelIncrement(int64_t i) {
    const int64_t q = i / 4;
    if (i < 5) return 4 * q * q + 8 * i + 8;
    if (i < 10) return 10 * q * q + 20 * i + 40;
    if (i < 15) return 10 * q * q + 35 * i + 105;
    if (i < 20) return 12 * q * q + 50 * i + 200;
    if (i < 25) return 12 * q * q + 70 * i + 350;
    if (i < 30) return 14 * q * q + 80 * i + 480;
    if (i < 35) return 14 * q * q + 85 * i + 595;
    return 16 * q * q + 90 * i + 720;
}

}  // namespace

int32_t NextLevelExp() {
    // Summed in 64 bits: a level far beyond the game's range would pass the
    // 32-bit limit, and then the threshold stays at the limit.
    int64_t total = 0;
    for (int64_t i = 0; i < G.myStatus.level; ++i) total += LevelIncrement(i);
    return Saturate32(total);
}
