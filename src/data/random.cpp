/*
 * One seed in G.randSeed serves every caller; seeding 1 makes the next Rand() return 346.
 */
#include "data/random.h"

#include "app/game_state.h"
#include "platform/form.h"

void SeedRandom(uint32_t seed) { G.randSeed = seed; }

void SeedRandomFromClock() { SeedRandom(static_cast<uint32_t>(NowSeconds())); }

int32_t Rand() {
    G.randSeed = G.randSeed * 22695477u + 1u;
    return static_cast<int32_t>((G.randSeed >> 16) & 32767u);
}
