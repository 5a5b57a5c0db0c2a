// What a desktop start adds between the command line and the window: the data
// and save directories, the config file, and the settings command.
#pragma once

#include <string>

#include "app/options.h"

// Fills in opt's data directory, picks the save directory, reads the config
// file (and remembers volumes given on the command line in it) and hands the
// platform its desktop settings. True when the program is done without a
// window (the settings command, or a fault) with *exitCode to return.
bool PrepareDesktop(Options* opt, const std::string& programDir, int* exitCode);
