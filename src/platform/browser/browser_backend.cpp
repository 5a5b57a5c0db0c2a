// The backend of the web page: SDL on the page's canvas, with the browser
// driving the frames. Each animation frame runs the ticks that fell due
// since the last one (several per frame at the fast speeds), then shows the
// picture and hands the page back to the browser until its next frame. The
// message boxes and the first play of a piece of music wait the same way,
// so nothing ever blocks the page.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "data/files/file_io.h"
#include "platform/browser/browser_page.h"
#include "platform/overlay.h"
#include "platform/platform_internal.h"
#include "platform/sdl_desktop.h"

namespace zq_platform {
namespace {

constexpr int kScreenW = 576, kScreenH = 384;
// After a stall (a slow frame, a hidden tab) the ticks catch up for at most
// this long, then go on from now instead of racing through the backlog.
constexpr int64_t kMaxCatchUpUs = 100000;

int VirtualKey(const SDL_Keysym& k) {
    if (k.scancode == SDL_SCANCODE_KP_ENTER) return 13;
    if (k.scancode >= SDL_SCANCODE_KP_1 && k.scancode <= SDL_SCANCODE_KP_9)
        return 97 + (k.scancode - SDL_SCANCODE_KP_1);
    if (k.scancode == SDL_SCANCODE_KP_0) return 96;
    const SDL_Keycode s = k.sym;
    if (s >= SDLK_0 && s <= SDLK_9) return '0' + (s - SDLK_0);
    if (s >= SDLK_a && s <= SDLK_z) return 'A' + (s - SDLK_a);
    if (s >= SDLK_F1 && s <= SDLK_F12) return 112 + (s - SDLK_F1);
    switch (s) {
        case SDLK_RETURN:
            return 13;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_SPACE:
            return 32;
        case SDLK_LEFT:
            return 37;
        case SDLK_UP:
            return 38;
        case SDLK_RIGHT:
            return 39;
        case SDLK_DOWN:
            return 40;
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        default:
            return 0;
    }
}

// Keys from the page's touch pad, taken at the next frame.
std::deque<int> gPadKeys;

class BrowserBackend : public BackendBase {
 public:
    BrowserBackend(const PlatformOptions& opt, std::vector<InputEvent> replay) : BackendBase(opt, {}) {
        SetInput(std::move(replay));
    }

    ~BrowserBackend() override {
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    }

    bool Init(std::string* error) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
            return false;
        }
        // The canvas keeps the game's own size; the page scales it by whole
        // factors with sharp pixels, and SDL maps the mouse back through it.
        window_ = SDL_CreateWindow("ZENTO QUEST", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenW,
                                   kScreenH, 0);
        if (!window_) {
            if (error) *error = std::string("cannot open the canvas: ") + SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
            return false;
        }
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenW,
                                     kScreenH);
        if (!texture_) {
            if (error) *error = std::string("cannot create the screen texture: ") + SDL_GetError();
            return false;
        }
        if (!AudioOpen())
            std::fprintf(stderr, "zentoquest: no audio, playing silently: %s\n", SDL_GetError());
        desktop_.Init(window_, 1);
        return true;
    }

    void Run(TForm1& form) override {
        form_ = &form;
        if (form.OnShow) {
            form.OnShow();
            if (form.Timer1.Enabled) form.Timer1.Enabled.Restamp(NowMs());
            stamp1Us_ = RealUs();
            seenSince1_ = form.Timer1.Enabled.since();
        }
        realMark_ = RealUs() / 1000;
        while (!form.closed && !TickLimitReached()) {
            Frame();
            if (form.closed || TickLimitReached()) break;
            PageWaitFrame();
        }
        Present(true);
    }

    // The game's clock moves from tick to tick by Timer1's interval, as in
    // the desktop window, so a recording replays the same headless.
    int64_t NowMs() override { return vnow_; }

    int MessageBox(const std::string& sjisText, const std::string&, bool okCancel) override {
        LogBox(sjisText);
        bool ok = true;
        if (TakeAnswer(&ok)) {
            RecordAnswer(ok);
            return ok || !okCancel ? IDOK : IDCANCEL;
        }
        if (!form_ || form_->closed) return okCancel ? IDCANCEL : IDOK;
        Box box;
        box.lines = SplitLines(sjisText);
        box.okCancel = okCancel;
        Box* outer = box_;
        box_ = &box;
        // The box waits frame by frame; the timers keep firing meanwhile, so
        // a box opened inside a tick (with Timer1 off) holds the game.
        forceRedraw_ = true;
        while (!box.done && !form_->closed) {
            Frame();
            if (box.done || form_->closed) break;
            PageWaitFrame();
        }
        box_ = outer;
        forceRedraw_ = true;
        if (!box.done) return okCancel ? IDCANCEL : IDOK;
        RecordAnswer(box.choice == 0);
        return box.choice == 0 || !okCancel ? IDOK : IDCANCEL;
    }

    void CloseIme() override {}
    bool Headless() const override { return false; }

 protected:
    void ResetClock() override {
        vnow_ = 0;
        realMark_ = RealUs() / 1000;
        stamp1Us_ = RealUs();
    }

 private:
    struct Box {
        std::vector<std::string> lines;
        bool okCancel = false;
        int choice = 0;  // 0 = OK, 1 = Cancel
        bool done = false;
    };

    static int64_t RealUs() { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

    // One animation frame: input, the ticks that fell due, the picture.
    void Frame() {
        TForm1& form = *form_;
        SDL_Event e;
        while (!form.closed && SDL_PollEvent(&e)) Handle(e);
        while (!form.closed && !gPadKeys.empty()) {
            const int vk = gPadKeys.front();
            gPadKeys.pop_front();
            GameKey(vk);
        }
        if (form.closed) return;
        if (desktop_.TakeRedraw()) forceRedraw_ = true;
        if (desktop_.Paused() || GameHeld()) {
            // Under an overlay the game stands still; afterwards the timers
            // go on where they stood.
            if (GameHeld() && heldSinceUs_ < 0) heldSinceUs_ = RealUs();
            Present(false);
            return;
        }
        if (heldSinceUs_ >= 0) {
            const int64_t heldUs = RealUs() - heldSinceUs_;
            heldSinceUs_ = -1;
            stamp1Us_ += heldUs;
            realMark_ += heldUs / 1000;
        }
        if (const int64_t paused = desktop_.TakePausedMs()) {
            stamp1Us_ += paused * 1000;
            realMark_ += paused;
        }
        std::vector<int> held;
        desktop_.Repeats(static_cast<int64_t>(SDL_GetTicks64()), &held);
        for (int vk : held) GameKey(vk);
        RunDueTimers();
        if (!form.closed) Present(false);
    }

    void RunDueTimers() {
        TForm1& form = *form_;
        const int64_t now = RealUs();
        if (DueAt(form.Timer1) == kNever) {
            if (runningTick_ >= 0) {
                realMark_ = now / 1000;  // a box inside a tick holds the game clock
                return;
            }
            // Only the answer clock runs: the game clock follows real time.
            vnow_ += now / 1000 - realMark_;
            realMark_ = now / 1000;
            while (!form.closed && DueAt(form.Timer2) <= vnow_) RunTimer2(form);
            return;
        }
        // Every tick that fell due since the last frame, each one interval
        // after the one before, so the game keeps its speed whatever the
        // display's rate.
        while (!form.closed && !TickLimitReached()) {
            const int64_t due1 = DueAt(form.Timer1);
            if (due1 == kNever) break;
            if (form.Timer1.Enabled.since() != seenSince1_) {
                seenSince1_ = form.Timer1.Enabled.since();
                stamp1Us_ = now;
            }
            const int64_t tickDueUs = stamp1Us_ + int64_t{form.Timer1.Interval} * 1000;
            if (tickDueUs > now) break;
            while (!form.closed && DueAt(form.Timer2) < due1) {
                vnow_ = std::max(vnow_, DueAt(form.Timer2));
                RunTimer2(form);
            }
            if (form.closed) break;
            vnow_ = std::max(vnow_, due1);
            RunTimer1(form);
            seenSince1_ = form.Timer1.Enabled.since();
            stamp1Us_ = now - tickDueUs > kMaxCatchUpUs ? now : tickDueUs;
        }
        realMark_ = RealUs() / 1000;
    }

    void GameKey(int vk) {
        if (vk == 0) return;
        if (box_) {
            BoxKey(vk);
        } else {
            DeliverKey(*form_, vk, true);
        }
    }

    void Handle(const SDL_Event& e) {
        TForm1& form = *form_;
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            // The browser's own keys: F4 and Alt+Enter ask the page for the
            // whole screen; F5 (reload) and F12 (developer tools) stay the
            // browser's.
            const SDL_Keysym& k = e.key.keysym;
            const bool altEnter = (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT);
            if (altEnter || k.sym == SDLK_F4) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) PageToggleFullscreen();
                return;
            }
            if (k.sym == SDLK_F5 || k.sym == SDLK_F12) return;
        }
        std::vector<int> padKeys;
        if (desktop_.Handle(e, shown_, &padKeys)) {
            for (int vk : padKeys) GameKey(vk);
            if (desktop_.TakeRedraw()) forceRedraw_ = true;
            return;
        }
        switch (e.type) {
            case SDL_WINDOWEVENT:
                forceRedraw_ = true;
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == heldBoxKey_) heldBoxKey_ = SDLK_UNKNOWN;
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& k = e.key.keysym;
                if (e.key.repeat && k.sym == heldBoxKey_) break;
                heldBoxKey_ = SDLK_UNKNOWN;
                const int vk = desktop_.MapKey(k, VirtualKey(k));
                if (vk == 0) break;
                // A held F1 or F2 opens its overlay once, not on and off.
                if (e.key.repeat && (vk == kKeyF1 || vk == kKeyF2)) break;
                if (box_) {
                    BoxKey(vk);
                    if (box_->done) heldBoxKey_ = k.sym;
                } else {
                    DeliverKey(form, vk, true);
                }
                break;
            }
            case SDL_MOUSEMOTION: {
                const int x = ClampX(e.motion.x), y = ClampY(e.motion.y);
                if (box_) {
                    BoxPoint(x, y, false);
                } else if (form.OnMouseMove && OpenOverlay() == Overlay::None) {
                    form.OnMouseMove(x, y);
                }
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                if (box_) {
                    BoxPoint(ClampX(e.button.x), ClampY(e.button.y), true);
                } else {
                    DeliverClick(form, ClampX(e.button.x), ClampY(e.button.y), true);
                }
                break;
            default:
                break;
        }
    }

    // The settings overlay shows the volumes; the page itself has no zoom
    // and takes the whole screen from its own button.
    void WindowValues(OverlayValues* v) const override {
        v->window = false;
        v->musicVolume = desktop_.MusicVolume();
        v->soundVolume = desktop_.SoundVolume();
    }

    void ApplyWindowChange(const OverlayChange& c) override {
        if (c.item == OverlayItem::MusicVolume) desktop_.SetVolume(true, c.value);
        if (c.item == OverlayItem::SoundVolume) desktop_.SetVolume(false, c.value);
        forceRedraw_ = true;
    }

    static int ClampX(int x) { return std::clamp(x, 0, kScreenW - 1); }
    static int ClampY(int y) { return std::clamp(y, 0, kScreenH - 1); }

    void BoxKey(int vk) {
        Box& b = *box_;
        switch (vk) {
            case 37:
            case 38:
            case 39:
            case 40:
            case 9:
                if (b.okCancel) b.choice = 1 - b.choice;
                break;
            case 13:
            case 32:
                b.done = true;
                break;
            case 27:
                b.choice = b.okCancel ? 1 : 0;
                b.done = true;
                break;
            default:
                break;
        }
    }

    void BoxPoint(int x, int y, bool click) {
        Box& b = *box_;
        const BoxLayout l = LayoutBox(b.lines, b.okCancel);
        if (y < l.buttonTop || y >= l.buttonBottom) return;
        int hit = -1;
        if (x >= l.okLeft && x < l.okRight) hit = 0;
        if (b.okCancel && x >= l.cancelLeft && x < l.cancelRight) hit = 1;
        if (hit < 0) return;
        b.choice = hit;
        if (click) b.done = true;
    }

    // Shows the picture when it changed; the browser puts it on screen with
    // its next frame.
    void Present(bool force) {
        ComposeScreen(*form_, &frame_);
        if (box_) DrawBox(frame_, box_->lines, box_->okCancel, box_->choice);
        if (OpenOverlay() != Overlay::None) overlay_.Draw(frame_, CurrentValues(*form_));
        if (const std::string note = desktop_.Note(); !note.empty()) DrawNote(frame_, note);
        if (!force && !forceRedraw_ && frame_.pixels == shown_.pixels) return;
        forceRedraw_ = false;
        shown_ = frame_;
        SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        if (!presented_) {
            presented_ = true;
            PageFirstFrame();
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    TForm1* form_ = nullptr;
    Box* box_ = nullptr;
    SDL_Keycode heldBoxKey_ = SDLK_UNKNOWN;
    int64_t vnow_ = 0;          // the game clock
    int64_t realMark_ = 0;      // real ms the game clock was last set by
    int64_t stamp1Us_ = 0;      // real time (us) the last tick was due, or Timer1 was switched on
    int64_t seenSince1_ = -1;   // Timer1's switch-on time on the game clock, as last seen
    int64_t heldSinceUs_ = -1;  // real time (us) the game began to stand still, or -1
    bool forceRedraw_ = true;
    bool presented_ = false;
    Picture frame_, shown_;
    SdlDesktop desktop_;
};

}  // namespace

Backend* MakeSdlBackend(const PlatformOptions& opt, std::vector<InputEvent> replay, std::string* error) {
    auto* b = new BrowserBackend(opt, std::move(replay));
    if (!b->Init(error)) {
        delete b;
        return nullptr;
    }
    return b;
}

}  // namespace zq_platform

// Called by the page's touch pad with a virtual key.
extern "C" EMSCRIPTEN_KEEPALIVE void zq_pad_key(int vk) {
    if (vk > 0 && vk < 256 && zq_platform::gPadKeys.size() < 64) zq_platform::gPadKeys.push_back(vk);
}

// Frame ticks run so far, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE double zq_ticks() {
    return zq_platform::PlatformReady() ? static_cast<double>(Platform().Ticks()) : 0.0;
}

// Ends the game as closing the window would (the state dump and screenshot
// asked for are written on the way out).
extern "C" EMSCRIPTEN_KEEPALIVE void zq_quit() {
    if (Form1) Form1->Close();
}
