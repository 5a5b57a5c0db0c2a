// What the program entry hands to the start sequence, and how a start-up
// that cannot go on is reported.
#pragma once

#include <string>

// The directory (with its trailing separator) the game's files are read from.
void SetStartupDirectory(const std::string& dir);
const std::string& StartupDirectory();

// Reports a start-up fault (a message box in the window, stderr when
// headless) and closes the form; the program then exits with code 2.
void FailStartup(const std::string& message);
const std::string& StartupError();
