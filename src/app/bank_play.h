// Playing a player's question bank: reading the file, telling the player
// what was left out, asking before a switch, and starting again at the title
// with the new questions. The platform offers the files (a dropped file, the
// settings overlay, a replay); this decides what happens with them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/player_bank.h"
#include "platform/form.h"

// A bank file read for play.
struct OpenedBank {
    PlayerBank bank;                    // no questions when the file was refused
    std::string refused;                // UTF-8: why the whole file cannot play
    std::vector<std::string> problems;  // UTF-8, one line per row left out ("N 行目：…")
    std::string encoding;               // as the file was read
};

// Reads a bank file (at most the reader's limit, plus one byte to tell a
// larger one). Never throws.
OpenedBank ReadBankFile(const std::string& path);
// The boxes (Shift-JIS texts) that list the rows left out: the file's name,
// how many, and the lines broken to fit, as many boxes as it takes.
std::vector<std::string> BankProblemBoxes(const OpenedBank& b);
// The file's own name from a path (either separator).
std::string BankFileName(const std::string& path);

// How the game learns of a bank before it starts.
enum class StartBank {
    Given,       // --bank FILE: played at once
    Remembered,  // the config's: played at once; if it is gone, the player is told once
    Offered,     // a file handed to the program (dropped onto it): asked first
};
void SetStartBank(const std::string& path, StartBank how);
// Opens the start bank once the game data is loaded (the start sequence).
void OpenStartBank();

// Where a bank the player chose is remembered for the next start ("" when
// they went back to the standard questions); unset: not remembered.
void SetBankMemory(std::function<void(const std::string& path)> remember);

// The form's handlers (OnChooseBank, OnGetBank).
void FormChooseBank(BankChoice which, const std::string& path);
BankInfo FormGetBank();
