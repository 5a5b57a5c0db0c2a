// The soak: the whole game on the built data, played headless by random keys
// from a fixed seed, with the invariants checked after every tick. Shared by
// the test (a short soak in every run) and the zq_soak program of the fuzz
// build (the long soak under the sanitizers).
#pragma once

#include <cstdint>
#include <string>

namespace zqfuzz {

struct SoakResult {
    std::string broken;  // "" or the first broken invariant, with its tick
    long ticks = 0;      // ticks played
    int restarts = 0;    // times the quit box closed the game
    std::string scenes;  // "scene:ticks" for every scene seen
};

// Plays `ticks` frame ticks on a copy of the data in binDir (KT.DAT, QZ.DAT,
// pictures/, SE/); the saves it makes stay in a temporary folder.
SoakResult Soak(const std::string& binDir, long ticks, uint32_t seed);

}  // namespace zqfuzz
