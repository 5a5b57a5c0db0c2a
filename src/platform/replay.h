// The replay format: the player's events, one per line with the tick they
// belong to, as --input reads them and --record writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/form.h"

// One recorded or replayed player event. Close is a request to close the
// window (its close button, Alt+F4); Setting is a change of one of the game's
// settings from the settings overlay, with its new value; Bank is other
// questions offered (a file dropped or chosen, path; the standard questions,
// path empty; or the missed questions).
struct InputEvent {
    int64_t tick = 0;
    enum Kind { Key, Click, Answer, Close, Setting, Bank } kind = Key;
    BankChoice bank = BankChoice::File;
    std::string path;
    int key = 0;
    int x = 0, y = 0;
    bool ok = true;
    GameSetting setting = GameSetting::Speed;
    int value = 0;
};

// Parses the replay format; on a bad line returns false with a message that
// names the line. Lines: `TICK key NAME`, `TICK click X Y`,
// `TICK answer ok|cancel`, `TICK close`, `TICK setting speed 0..4`,
// `TICK setting sound on|off`, `TICK setting easy on|off`, `TICK bank PATH`
// (the rest of the line, '#' included), `TICK bank` (the standard questions),
// `TICK missed`, `#` comments.
// NAME is ENTER, SPACE, ESC, LEFT, UP, RIGHT, DOWN, a single digit 0-9 (the
// digit key), A-Z, NUM0-NUM9, F1-F12, or a virtual-key code of two or more
// digits ("13", "08").
bool ParseInputFile(const std::string& text, std::vector<InputEvent>* out, std::string* error);
std::string FormatInputEvent(const InputEvent& e);
