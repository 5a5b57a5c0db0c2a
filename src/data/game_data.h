// Loading the game data file and the question bank into memory.
#pragma once

#include <string>

#include "data/files/data_files.h"

// kQuizShift (K) and DecodeQuizString live with the file formats in
// data/files/data_files.h.

// Reads KT.DAT and QZ.DAT completely, hands the five pictures to their
// image controls and decodes the questions; also starts a new game for hero
// 0. Returns false with a message naming the file and the fault.
bool TryLoadGameData(std::string* error);
// As TryLoadGameData; a failure later in play stops the program with the
// start-up error.
void LoadGameData();
