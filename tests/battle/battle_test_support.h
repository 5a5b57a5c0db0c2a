// Helpers the battle tests share: a copy of the game's generator to work out
// expected draws, and quick ways to fill records.
#pragma once

#include <cstdint>
#include <cstring>

namespace battletest {

// The game's generator, kept apart so a test can predict the game's draws.
struct LocalRand {
    uint32_t seed;
    int32_t Next() {
        seed = seed * 22695477u + 1u;
        return static_cast<int32_t>((seed >> 16) & 32767u);
    }
};

// The first seed whose first draw satisfies pred.
template <typename Pred>
uint32_t FindSeed(Pred pred) {
    for (uint32_t s = 0;; ++s) {
        LocalRand r{s};
        if (pred(r)) return s;
    }
}

template <size_t N>
void SetText(char (&dst)[N], const char* src) {
    std::memset(dst, 0, N);
    std::strncpy(dst, src, N - 1);
}

}  // namespace battletest
