// The save file KTSAVE.BIN: three 512-byte slots and the settings block.
#pragma once

#include <string>

#include "data/records.h"

// Clears the slots, creates the file with 2048 zero bytes when it is missing
// and reads it (a short file as far as it goes).
void PrepareSaveFile();
// Each write replaces the whole file at once, so a crash or a full disk leaves
// either the old or the new contents. When the file cannot be written the
// game goes on with what it holds in memory, tells the player once with a
// box, and the write returns false so that the screen never claims a save.
// A file that is there but could not be read is never written over: its
// slots are not in memory, and a save would wipe them.
bool WriteSaveFile();
// A slot as the game takes it from the file: names cut at their fields'
// ends, the former names of renamed gear replaced by the present ones.
void TidySaveSlot(MY_STATUS_ST* slot);
bool WriteSettings();
std::string SaveFilePath();
// The folder of SaveFilePath(), with its trailing '/' (empty for the current
// folder).
std::string SaveFolder();
// Where KTSAVE.BIN lives, with its trailing '/'; empty (the default) keeps it
// beside the game's data in appDir. An installed game whose folder cannot be
// written keeps its save in the player's data directory instead.
void SetSaveDirectory(const std::string& dir);
// Lets the next failed write tell the player again (a fresh run).
void ResetSaveFailureNotice();

// Weapons and armours whose names were cut to fit the status window after
// version 1.0.0; a save of that version still holds the old names, and
// reading it puts the present ones in their place, so the hero keeps the
// attack and defence that go by the name. UTF-8.
struct RenamedItem {
    int item;
    const char* before;
    const char* now;
};
extern const RenamedItem kRenamedItems[6];
