// The windowed backend's desktop side: window keys (F4 / Alt+Enter
// fullscreen, F5 zoom, F12 screenshot), remapped keys, game controllers,
// volumes and the pause while the window is in the background. None of it
// reaches the game except as the ordinary keys it maps to.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/desktop_settings.h"

namespace zq_platform {

class SdlDesktop {
 public:
    ~SdlDesktop();
    // After the window (zoom times the picture's size) and the audio are open.
    void Init(SDL_Window* window, int zoom);
    // The virtual key a keyboard key gives: the config's own, else fallback.
    int MapKey(const SDL_Keysym& k, int fallback) const;
    // Takes the events that are the desktop's own; the game keys they stand
    // for (controller buttons) go to *keys. shown is the picture on screen.
    bool Handle(const SDL_Event& e, const Picture& shown, std::vector<int>* keys);
    // Game keys of held directions that repeat by now, like a held key.
    void Repeats(int64_t realMs, std::vector<int>* keys);
    bool Paused() const { return paused_; }
    // Real ms the game stood still in the last pause, once, after it ends.
    int64_t TakePausedMs();
    // The window changed size or mode and must be drawn again.
    bool TakeRedraw();

    // The settings overlay's window part. Each change is remembered in the
    // config file for the next start.
    int MusicVolume() const { return s_.musicVolume; }
    int SoundVolume() const { return s_.soundVolume; }
    bool Fullscreen() const;
    int Zoom() const;  // the window's whole factor (in fullscreen: the one it returns to)
    int MaxZoom() const;
    void SetVolume(bool music, int percent);
    void SetFullscreen(bool on, bool remember = true);
    void SetZoom(int zoom);
    // A short note over the picture (Shift-JIS), "" once it has gone.
    std::string Note() const;

 private:
    void ToggleFullscreen();
    void NextZoom();
    void ShowNote(const std::string& sjis);
    void Remember(const std::string& name, const std::string& value);
    void Screenshot(const Picture& shown);
    void SetPaused(bool paused);
    void Direction(int source, int vk);  // vk 0 = released
    void OpenPad(int index);

    SDL_Window* window_ = nullptr;
    DesktopPlatformSettings s_;
    std::map<SDL_Keycode, int> keys_;
    std::map<int, int> buttons_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    // The direction held on the pad or the stick, repeating like a key.
    int heldSource_ = -1, heldVk_ = 0;
    int64_t nextRepeat_ = 0;
    int stickX_ = 0, stickY_ = 0;
    bool paused_ = false;
    int64_t pauseStart_ = 0, pausedMs_ = 0;
    bool redraw_ = false;
    std::string note_;
    int64_t noteUntil_ = 0;
    int windowZoom_ = 1;  // the window's factor outside fullscreen
    std::vector<int> pausedChannels_;
    bool pausedMusic_ = false;
};

}  // namespace zq_platform
