// The player's own question bank, played in place of the standard general
// questions. It lives in memory only: KT.DAT and QZ.DAT on disk stay as they
// are, and every load of the game data puts the bank back in.
#pragma once

#include <string>
#include <vector>

#include "data/records.h"

struct PlayerBank {
    std::string name;                // the file's own name, UTF-8, for the player
    std::string path;                // where it was read from, UTF-8 ("" for one made in memory)
    std::vector<QUIZ_ST> questions;  // plain Shift-JIS records, right answer first
};

// From now on the game plays with this bank (no question: the standard ones).
// Takes effect at the next load of the game data, or at once with
// ApplyPlayerBank().
void UsePlayerBank(PlayerBank bank);
void UseStandardQuestions();
// The bank in use, or nullptr for the standard questions.
const PlayerBank* PlayerBankInUse();

// Puts the bank in use into the loaded data: its questions become the general
// questions after the world's fan questions, and the general count is the
// bank's. With no bank in use nothing changes. The loader calls it after
// every load.
void ApplyPlayerBank();
