/*
 * Holds the process-wide desktop settings and derives player-facing texts from them: the binding
 * names SDL does not recognise, the note shown after F12 and the timestamped screenshot name.
 */
#include "platform/desktop_settings.h"

#include <SDL.h>

#include <ctime>

#include "data/files/sjis.h"

namespace {
DesktopPlatformSettings gSettings;
}

void SetDesktopPlatformSettings(const DesktopPlatformSettings& s) { gSettings = s; }
const DesktopPlatformSettings& DesktopPlatform() { return gSettings; }

std::vector<std::string> UnknownDesktopBindings(const DesktopPlatformSettings& s) {
    std::vector<std::string> unknown;
    for (const auto& [name, vk] : s.keys)
        if (SDL_GetKeyFromName(name.c_str()) == SDLK_UNKNOWN) unknown.push_back(name);
    for (const auto& [name, vk] : s.buttons)
        if (SDL_GameControllerGetButtonFromString(name.c_str()) == SDL_CONTROLLER_BUTTON_INVALID)
            unknown.push_back(name);
    return unknown;
}

std::string ScreenshotNote(const std::string& path, const std::string& home) {
    std::string shortPath = path;
    // The '/' check stops a home of "/home/a" from shortening "/home/ab/x.png"; with home
    // "/home/a", the path "/home/a/Pictures/s.png" becomes "Pictures/s.png".
    if (!home.empty() && shortPath.size() > home.size() && shortPath.compare(0, home.size(), home) == 0 &&
        shortPath[home.size()] == '/')
        shortPath = shortPath.substr(home.size() + 1);
    bool ok = true;
    std::string shown = Utf8ToSjis(shortPath, &ok);
    // A path without any slash gives npos, and npos + 1 wraps to 0, so the whole path follows the
    // "…/".
    if (!ok) shown = Utf8ToSjis("…/", &ok) + path.substr(path.find_last_of("/\\") + 1);
    return Utf8ToSjis("保存しました：") + shown;
}

std::string ScreenshotName(long long t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "zentoquest-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}
