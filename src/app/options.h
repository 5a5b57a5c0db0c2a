// The command line of zentoquest.
#pragma once

#include <string>

#include "app/desktop/settings_command.h"
#include "platform/backend.h"

struct Options {
    PlatformOptions platform;
    std::string dataDir;      // empty: the program's own directory
    std::string dumpState;    // --dump-state FILE
    std::string screenshot;   // --screenshot FILE
    std::string saveDir;      // --save-dir DIR; empty: chosen at start
    std::string configFile;   // --config FILE; empty: the user's config.txt
    SettingsChange settings;  // --sound, --speed, --easy: write them and exit
    int musicVolume = -1;     // --music-volume 0..100, remembered in the config
    int soundVolume = -1;     // --sound-volume 0..100
    bool scaleGiven = false;  // --scale wins over the zoom in the config
    bool missed = false;      // --missed: print the missed questions and exit
    std::string bank;         // --bank FILE: play this question bank
    std::string offeredFile;  // a file named without an option (dropped onto the program)
    bool help = false;
    bool version = false;
};

// Parses argv; false with *error for an unknown option or a bad value.
bool ParseOptions(int argc, const char* const* argv, Options* out, std::string* error);
const char* UsageText();
