// What the desktop window and the web page do alike with SDL's events: the
// keys the game sees, mouse moves and clicks, the drawn message boxes, held
// directions, the pause in the background and the picture put together for
// the screen. Each backend keeps its own timing, how it shows the picture
// and waits, and the keys that belong to its surroundings, through the hooks
// below.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform_internal.h"
#include "platform/sdl/sdl_desktop.h"

namespace zq_platform {

// Windows virtual-key codes for the keys the game can see; 0 for the rest.
int VirtualKey(const SDL_Keysym& k);

class SdlEventBackend : public BackendBase {
 public:
    using BackendBase::BackendBase;
    // Lets go of the window, the audio and SDL's video, events and timers.
    ~SdlEventBackend() override;

    // The game's clock. It moves like the headless one, from tick to tick
    // by Timer1's interval, so that the answer clock and the seconds the
    // game seeds its draws with come out the same when a recording is
    // replayed headless. Only while Timer1 is off and no tick runs does it
    // follow the real time, so that Timer2 and the wall clock still go on.
    int64_t NowMs() override { return vnow_; }
    int MessageBox(const std::string& sjisText, const std::string& caption, bool okCancel) override;
    bool Headless() const override { return false; }

 protected:
    static constexpr int kScreenW = 576, kScreenH = 384;

    // Starts SDL's video, events and timers; false with the reason.
    static bool StartVideo(std::string* error);

    struct Box {
        std::vector<std::string> lines;
        bool okCancel = false;
        int choice = 0;  // 0 = OK, 1 = Cancel
        bool done = false;
    };

    // What one round of input came to.
    enum class Round {
        Closed,  // the game has ended
        Held,    // the game stands still (background, overlay, close request)
        Run,     // the timers may run
    };

    // Real time in microseconds on the backend's own clock.
    virtual int64_t RealUs() const = 0;
    // Keeps the game running until the box is answered or the game ends.
    virtual void WaitForBox(const Box& box) = 0;
    // A key of the backend's surroundings, taken before anything else sees
    // it; true when taken.
    virtual bool OwnKey(const SDL_KeyboardEvent&) { return false; }
    // The close button (signal false), or a quit signal such as Ctrl+C in
    // the terminal (true).
    virtual void CloseEvent(bool /*signal*/) {}
    // Game keys from outside SDL, taken after SDL's events.
    virtual void TakeOtherKeys() {}

    void ResetClock() override;

    // SDL's events, the other keys and the held directions of one round.
    // While the game stands still the time it stood is kept out of the
    // timers' real-time stamps (stamp1Us_, realMark_).
    Round TakeInput();
    // A key for the game, or for the open box. sym is the keyboard key that
    // gave it (SDLK_UNKNOWN for a controller or a pad): when it closes a box,
    // its repeats still belong to the box.
    void GameKey(int vk, SDL_Keycode sym);
    // The close button or Alt+F4. An open box takes it as its Cancel, as
    // it would take Esc; otherwise the game decides.
    void CloseRequest();
    // Puts the screen together (the game, an open box, an overlay, a note).
    // True when it should go on screen: it changed, a redraw is due or
    // force; it is then remembered as shown_.
    bool ComposeFrame(bool force);

    TForm1* form_ = nullptr;
    Box* box_ = nullptr;
    int64_t vnow_ = 0;          // the game clock
    int64_t realMark_ = 0;      // real ms the game clock was last set by
    int64_t stamp1Us_ = 0;      // real time (us) of Timer1's last tick or switch-on
    int64_t seenSince1_ = -1;   // Timer1's switch-on time on the game clock, as last seen
    int64_t heldSinceUs_ = -1;  // real time (us) the game began to stand still, or -1
    bool forceRedraw_ = true;
    Picture frame_, shown_;
    SdlDesktop desktop_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;

 private:
    void Handle(const SDL_Event& e);
    void BoxKey(int vk, SDL_Keycode sym);
    void BoxPoint(int x, int y, bool click);
    static int ClampX(int x) { return std::clamp(x, 0, kScreenW - 1); }
    static int ClampY(int y) { return std::clamp(y, 0, kScreenH - 1); }

    SDL_Keycode heldBoxKey_ = SDLK_UNKNOWN;
};

}  // namespace zq_platform
