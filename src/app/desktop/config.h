// The player's config file (config.txt in the user's config directory):
// volumes, pausing in the background, and which keyboard keys and controller
// buttons give which game key. One setting a line, `#` starts a comment:
//
//   music_volume = 80          0..100
//   sound_volume = 100         0..100, the sound effects
//   pause_unfocused = 1        0 or 1
//   left_stick = 1             0 or 1, the left stick as the arrow keys
//   fullscreen = 0             0 or 1, start in fullscreen
//   zoom = 2                   1..16, the window's size as a whole factor
//   bank = /home/me/quiz.csv   the question bank last chosen (the whole rest of
//                              the line, '#' included); empty: the standard questions
//   key W = UP                 a keyboard key (its SDL name) gives a game key
//   key Escape = NONE          the key does nothing
//   button start = ESC         a controller button (its SDL name)
//
// Game keys are named as in replay files: ENTER, SPACE, ESC, LEFT, UP, RIGHT,
// DOWN, 0-9, A-Z, NUM0-NUM9, F1-F12 (F1 help, F2 settings), a virtual-key code
// of two or more digits, or NONE.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct DesktopConfig {
    int musicVolume = 100;
    int soundVolume = 100;
    bool pauseUnfocused = false;
    bool leftStick = true;
    bool fullscreen = false;
    int zoom = 0;      // 0: not set
    std::string bank;  // the question bank the player last chose; "" for none
    // Name of the key or button and the game key it gives (0 = nothing), in
    // the order of the file; a later line for the same name wins.
    std::vector<std::pair<std::string, int>> keys;
    std::vector<std::pair<std::string, int>> buttons;
};

// What an SDL game controller does out of the box: the pad as the arrows, A
// as Enter, B as Escape, X, Y, LB, RB as the answers 1 to 4, Start as Escape
// (the field menu), Back as Space.
std::vector<std::pair<std::string, int>> DefaultButtons();

// Reads the file's text over *cfg. Lines that cannot be read are skipped
// and each is described in *warnings with its line number.
void ParseConfig(const std::string& text, DesktopConfig* cfg, std::vector<std::string>* warnings);

// The file's text with `name = value` set: the last line for name is
// replaced, or one is added at the end. Comments and other lines stay.
std::string SetConfigValue(const std::string& text, const std::string& name, const std::string& value);

// A game key's name as above; -1 when it names none.
int GameKeyFromName(const std::string& name);
