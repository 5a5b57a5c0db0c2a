/*
 * Defines the global state G with its zeroing reset, plus the constant hero and timer tables.
 */
#include "app/game_state.h"

#include <cstring>

#include "data/files/sjis.h"

GameState G;

void ResetGameState() { std::memset(&G, 0, sizeof G); }

const HeroStart kHeroStart[3] = {{16, 5, 8, 4}, {13, 10, 6, 3}, {24, 0, 12, 6}};

const char* HeroName(int hero) {
    switch (hero) {
        case 0:
            return SJ("ぽんたろう");
        case 1:
            return SJ("きのこまる");
        case 2:
            return SJ("もみじさん");
        default:
            return "";
    }
}

// Milliseconds per tick, from the slowest (index 0, 28) to the fastest (index 4, 2).
const int32_t frameIntervalTable[5] = {28, 23, 18, 12, 2};
