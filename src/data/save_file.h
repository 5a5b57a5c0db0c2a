// The save file KTSAVE.BIN: three 512-byte slots and the settings block.
#pragma once

#include <string>

// Clears the slots, creates the file with 2048 zero bytes when it is missing
// and reads it (a short file as far as it goes).
void PrepareSaveFile();
void WriteSaveFile();
void WriteSettings();
std::string SaveFilePath();
