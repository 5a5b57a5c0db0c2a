// The real game played in the bench process on the headless platform and the
// built game data: the start sequence, then one frame tick at a time.
#pragma once

#include <string>

namespace zqbench {

// A throw-away program folder holding a copy of the built game (KT.DAT,
// QZ.DAT, pictures/, SE/), made once per process; empty when the data has not
// been built.
const std::string& GameFolder();

// Starts the headless platform once per process, then a fresh form, game
// state and clock, and runs the start sequence on GameFolder(). False when
// the game cannot start.
bool StartGame();
// One frame tick, with the answer-clock events due before it.
void Tick();
// Hands a key to the latch, as the window would.
void Key(int vk);

}  // namespace zqbench
