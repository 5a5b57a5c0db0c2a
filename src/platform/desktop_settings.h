// What the windowed backend does for a desktop player beyond the game itself:
// remapped keys, controllers, volumes, pausing in the background and the
// screenshot folder. Set before InitPlatform; the headless backend ignores it.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct DesktopPlatformSettings {
    // SDL key names ("W", "Keypad 8") and the virtual key each gives; 0 = none.
    std::vector<std::pair<std::string, int>> keys;
    // SDL game-controller button names ("a", "dpup") and their virtual keys.
    std::vector<std::pair<std::string, int>> buttons;
    bool leftStick = true;
    int musicVolume = 100;  // 0..100
    int soundVolume = 100;
    bool pauseUnfocused = false;
    std::string screenshotDir;  // F12 writes here, created on demand; ends in '/'
    // The folder of question banks the settings list (ends in '/'; "" none)
    // and the missed list they offer to play.
    std::string banksDir;
    std::string missedFile;
    // Keeps a window setting changed in the settings overlay for the next
    // start ("music_volume", "sound_volume", "fullscreen", "zoom"); unset:
    // forgotten at exit.
    std::function<void(const std::string& name, const std::string& value)> remember;
};

void SetDesktopPlatformSettings(const DesktopPlatformSettings& s);
const DesktopPlatformSettings& DesktopPlatform();

// The names in keys and buttons that SDL does not know, for the player to
// be told at start.
std::vector<std::string> UnknownDesktopBindings(const DesktopPlatformSettings& s);

// The name F12 gives a screenshot taken at Unix time t (local time):
// zentoquest-YYYYMMDD-HHMMSS.png.
std::string ScreenshotName(long long t);

// The note F12 shows on the picture (Shift-JIS, as all the game's texts) for
// a screenshot written to the UTF-8 path `path`: the path from the home
// folder `home` when it lies there, else whole. A path Shift-JIS cannot
// spell shows as "…/" and the file's own name.
std::string ScreenshotNote(const std::string& path, const std::string& home);
