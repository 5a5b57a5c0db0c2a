// The game's one linear congruential generator.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
// Seeds with the current time in seconds (virtual in headless runs).
void SeedRandomFromClock();
// seed = seed * 22695477 + 1; returns (seed >> 16) & 32767.
int32_t Rand();
