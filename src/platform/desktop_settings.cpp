#include "platform/desktop_settings.h"

#include <SDL.h>

#include <ctime>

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

std::string ScreenshotName(long long t) {
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    localtime_r(&tt, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "zentoquest-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}
