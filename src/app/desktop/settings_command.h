// `zentoquest --sound on|off --speed 0..4 --easy on|off`: sets the settings
// block of the save file, which no screen of the game changes, and exits.
#pragma once

#include <string>

struct SettingsChange {
    int soundOn = -1;  // -1 = leave as it is
    int speed = -1;
    int easy = -1;
    bool Any() const { return soundOn >= 0 || speed >= 0 || easy >= 0; }
};

// Writes the settings block of the save file at path as the game's own
// settings write does, creating the file as a first start would when it is
// missing; slots and any bytes after the block stay. *report names the file
// and all three settings as they now stand. False with *error when the file
// cannot be read or written.
bool ApplySettingsCommand(const std::string& path, const SettingsChange& change, std::string* report,
                          std::string* error);
