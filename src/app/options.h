// The command line of zentoquest.
#pragma once

#include <string>

#include "platform/backend.h"

struct Options {
    PlatformOptions platform;
    std::string dataDir;     // empty: the program's own directory
    std::string dumpState;   // --dump-state FILE
    std::string screenshot;  // --screenshot FILE
    bool help = false;
    bool version = false;
};

// Parses argv; false with *error for an unknown option or a bad value.
bool ParseOptions(int argc, const char* const* argv, Options* out, std::string* error);
const char* UsageText();
