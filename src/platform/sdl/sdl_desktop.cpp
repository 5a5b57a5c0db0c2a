#include "platform/sdl/sdl_desktop.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"
#include "platform/screenshot.h"

namespace zq_platform {
namespace {

constexpr int kScreenW = 576, kScreenH = 384;
// Like a keyboard's auto-repeat, so that holding the pad walks on.
constexpr int64_t kRepeatDelayMs = 400, kRepeatMs = 50;
// Half the stick's travel counts as a push; less is drift.
constexpr int kStickThreshold = 16384;
constexpr int kStickSource = 1000;  // held-direction source of the stick (buttons use their number)
constexpr int64_t kNoteMs = 4000;   // how long a note stays over the picture

int Volume(int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; }

bool IsDirection(int vk) { return vk >= 37 && vk <= 40; }

// mkdir -p for the screenshot folder, which a fresh account may not have.
bool MakeDirs(const std::string& dir) {
    for (size_t i = 1; i <= dir.size(); ++i) {
        if (i < dir.size() && dir[i] != '/') continue;
        const std::string part = dir.substr(0, i);
        if (!zq_os::MakeDirectory(part)) return false;
    }
    return zq_os::IsDirectory(dir);
}

}  // namespace

SdlDesktop::~SdlDesktop() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlDesktop::Init(SDL_Window* window, int zoom) {
    window_ = window;
    windowZoom_ = std::max(zoom, 1);
    s_ = DesktopPlatform();
    for (const auto& [name, vk] : s_.keys) {
        const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
        if (k != SDLK_UNKNOWN) keys_[k] = vk;
    }
    for (const auto& [name, vk] : s_.buttons) {
        const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
        if (b != SDL_CONTROLLER_BUTTON_INVALID) buttons_[b] = vk;
    }
    // Taken by the audio when it opens (in the browser with the first sound).
    SetAudioVolumes(Volume(s_.musicVolume), Volume(s_.soundVolume));
    // A machine without controller support still plays from the keyboard;
    // pads plugged in at start arrive as device-added events.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        std::fprintf(stderr, "zentoquest: no game controllers: %s\n", SDL_GetError());
}

int SdlDesktop::MapKey(const SDL_Keysym& k, int fallback) const {
    auto it = keys_.find(k.sym);
    return it == keys_.end() ? fallback : it->second;
}

void SdlDesktop::OpenPad(int index) {
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(index);
    if (!pad) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        SDL_GameControllerClose(pad);
        return;
    }
    pads_[id] = pad;
}

bool SdlDesktop::Handle(const SDL_Event& e, const Picture& shown, std::vector<int>* keys) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            const bool altEnter = (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT);
            // Alt+F4 is the window's close request, never fullscreen.
            if (k.sym == SDLK_F4 && (k.mod & KMOD_ALT)) return false;
            if (altEnter || k.sym == SDLK_F4) {
                if (!e.key.repeat) ToggleFullscreen();
                return true;
            }
            if (k.sym == SDLK_F5) {
                if (!e.key.repeat) NextZoom();
                return true;
            }
            if (k.sym == SDLK_F12) {
                if (!e.key.repeat) Screenshot(shown);
                return true;
            }
            return false;
        }
        case SDL_KEYUP:
            return e.key.keysym.sym == SDLK_F4 || e.key.keysym.sym == SDLK_F5 || e.key.keysym.sym == SDLK_F12;
        case SDL_CONTROLLERDEVICEADDED:
            OpenPad(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            Direction(heldSource_, 0);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = buttons_.find(e.cbutton.button);
            if (it == buttons_.end() || it->second == 0) return true;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            if (IsDirection(it->second)) {
                if (down) {
                    Direction(e.cbutton.button, it->second);
                    keys->push_back(it->second);
                } else if (heldSource_ == e.cbutton.button) {
                    Direction(heldSource_, 0);
                }
            } else if (down) {
                keys->push_back(it->second);
            }
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (!s_.leftStick) return true;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                stickX_ = e.caxis.value;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                stickY_ = e.caxis.value;
            else
                return true;
            // The stronger axis wins, so a diagonal push walks one way.
            int vk = 0;
            if (std::max(std::abs(stickX_), std::abs(stickY_)) >= kStickThreshold) {
                if (std::abs(stickX_) >= std::abs(stickY_))
                    vk = stickX_ < 0 ? 37 : 39;
                else
                    vk = stickY_ < 0 ? 38 : 40;
            }
            if (vk == 0) {
                if (heldSource_ == kStickSource) Direction(kStickSource, 0);
            } else if (heldSource_ != kStickSource || heldVk_ != vk) {
                Direction(kStickSource, vk);
                keys->push_back(vk);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                Direction(heldSource_, 0);
                if (s_.pauseUnfocused) SetPaused(true);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                SetPaused(false);
            }
            return false;  // the backend redraws on every window event
        default:
            return false;
    }
}

void SdlDesktop::Direction(int source, int vk) {
    if (vk == 0) {
        if (source == heldSource_) {
            heldSource_ = -1;
            heldVk_ = 0;
        }
        return;
    }
    heldSource_ = source;
    heldVk_ = vk;
    nextRepeat_ = static_cast<int64_t>(SDL_GetTicks64()) + kRepeatDelayMs;
}

void SdlDesktop::Repeats(int64_t realMs, std::vector<int>* keys) {
    if (heldVk_ == 0 || paused_ || realMs < nextRepeat_) return;
    keys->push_back(heldVk_);
    nextRepeat_ = realMs + kRepeatMs;
}

void SdlDesktop::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    const int64_t now = static_cast<int64_t>(SDL_GetTicks64());
    if (paused) {
        pauseStart_ = now;
        // Only what is playing now is held, so that a sound the game itself
        // stopped midway is not started again on return.
        pausedChannels_.clear();
        const int channels = Mix_AllocateChannels(-1);
        for (int c = 0; c < channels; ++c)
            if (Mix_Playing(c) && !Mix_Paused(c)) {
                Mix_Pause(c);
                pausedChannels_.push_back(c);
            }
        pausedMusic_ = Mix_PlayingMusic() && !Mix_PausedMusic();
        if (pausedMusic_) Mix_PauseMusic();
        SDL_SetWindowTitle(window_, "ZENTO QUEST (paused)");
    } else {
        pausedMs_ += now - pauseStart_;
        for (int c : pausedChannels_) Mix_Resume(c);
        pausedChannels_.clear();
        if (pausedMusic_) Mix_ResumeMusic();
        pausedMusic_ = false;
        SDL_SetWindowTitle(window_, "ZENTO QUEST");
    }
    redraw_ = true;
}

int64_t SdlDesktop::TakePausedMs() {
    const int64_t ms = pausedMs_;
    pausedMs_ = 0;
    return ms;
}

bool SdlDesktop::TakeRedraw() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
}

void SdlDesktop::ToggleFullscreen() { SetFullscreen(!Fullscreen()); }

bool SdlDesktop::Fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

int SdlDesktop::Zoom() const { return windowZoom_; }

int SdlDesktop::MaxZoom() const {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) != 0) return windowZoom_;
    return std::max({1, windowZoom_, std::min(usable.w / kScreenW, usable.h / kScreenH)});
}

void SdlDesktop::SetFullscreen(bool on, bool remember) {
    if (on == Fullscreen()) return;
    SDL_Rect display;
    if (on && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) == 0) {
        // Without a window manager nobody answers the fullscreen request:
        // the window would keep its size while the picture is laid out for
        // the whole display, off-centre and cut off. So the window covers
        // the display first; a window manager then makes it fullscreen.
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
    }
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!on) {
        // Back to the window's own size, centred: without a window manager
        // nobody else puts the window back where it was.
        SDL_SetWindowSize(window_, kScreenW * windowZoom_, kScreenH * windowZoom_);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    if (remember) Remember("fullscreen", on ? "1" : "0");
    redraw_ = true;
}

void SdlDesktop::SetZoom(int zoom) {
    windowZoom_ = std::clamp(zoom, 1, MaxZoom());
    if (Fullscreen()) SDL_SetWindowFullscreen(window_, 0);
    SDL_SetWindowSize(window_, kScreenW * windowZoom_, kScreenH * windowZoom_);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    Remember("zoom", std::to_string(windowZoom_));
    Remember("fullscreen", "0");
    redraw_ = true;
}

void SdlDesktop::SetVolume(bool music, int percent) {
    percent = std::clamp(percent, 0, 100);
    (music ? s_.musicVolume : s_.soundVolume) = percent;
    SetAudioVolumes(Volume(s_.musicVolume), Volume(s_.soundVolume));
    Remember(music ? "music_volume" : "sound_volume", std::to_string(percent));
}

void SdlDesktop::Remember(const std::string& name, const std::string& value) {
    if (s_.remember) s_.remember(name, value);
}

void SdlDesktop::ShowNote(const std::string& sjis) {
    note_ = sjis;
    noteUntil_ = static_cast<int64_t>(SDL_GetTicks64()) + kNoteMs;
    redraw_ = true;
}

std::string SdlDesktop::Note() const {
    return static_cast<int64_t>(SDL_GetTicks64()) < noteUntil_ ? note_ : std::string();
}

// 1x, 2x, ... up to the largest whole factor that fits the usable part of
// the display, then 1x again. From fullscreen it goes back to the window's
// own size.
void SdlDesktop::NextZoom() {
    if (Fullscreen()) {
        SetZoom(windowZoom_);
        return;
    }
    SetZoom(windowZoom_ >= MaxZoom() ? 1 : windowZoom_ + 1);
}

void SdlDesktop::Screenshot(const Picture& shown) {
    const std::string dir = s_.screenshotDir;
    std::string base = ScreenshotName(static_cast<long long>(std::time(nullptr)));
    std::string path = dir + base;
    // Two shots in one second keep both.
    for (int n = 2; SDL_RWops* f = SDL_RWFromFile(path.c_str(), "rb"); ++n) {
        SDL_RWclose(f);
        path = dir + base.substr(0, base.size() - 4) + "-" + std::to_string(n) + ".png";
    }
    std::string error;
    if (!MakeDirs(dir) || !WritePng(shown, path, &error)) {
        std::fprintf(stderr, "zentoquest: no screenshot: %s\n", error.empty() ? dir.c_str() : error.c_str());
        ShowNote(SJ("画像を保存できませんでした（くわしくはログに）"));
        return;
    }
    // The log has the whole path; the note on the picture says it short,
    // from the home folder (the font draws '~' as an overline).
    std::fprintf(stderr, "zentoquest: screenshot %s\n", path.c_str());
    const char* home = std::getenv("HOME");
    ShowNote(ScreenshotNote(path, home ? home : ""));
}

}  // namespace zq_platform
