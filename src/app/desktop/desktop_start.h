// What a desktop start adds between the command line and the window: the data
// and save directories, the config file, and the settings command.
#pragma once

#include <string>

#include "app/options.h"

// Fills in opt's data directory, picks the save directory, reads the config
// file (and remembers volumes given on the command line in it) and hands the
// platform its desktop settings. True when the program is done without a
// window (the settings command, or a fault) with *exitCode to return.
//
// It also takes the save folder's lock (one game per folder) and names the
// missed-questions file beside the save; --missed prints that file and ends.
bool PrepareDesktop(Options* opt, const std::string& programDir, int* exitCode);

// Set when another running game holds the save folder: what to tell the
// player before this copy exits (the settings command is refused at once).
const std::string& SaveFolderInUse();
