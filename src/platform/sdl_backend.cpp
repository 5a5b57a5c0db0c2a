// The windowed backend: an SDL2 window with sharp whole-factor scaling, real
// audio, and the message loop that fires the timers on wall-clock time.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "data/files/sjis.h"
#include "platform/font.h"
#include "platform/overlay.h"
#include "platform/platform_internal.h"
#include "platform/sdl_desktop.h"

namespace zq_platform {
namespace {

constexpr int kScreenW = 576, kScreenH = 384;

// Windows virtual-key codes for the keys the game can see; 0 for the rest.
int VirtualKey(const SDL_Keysym& k) {
    // The keypad by position, so that it gives its digits with Num Lock off too.
    if (k.scancode == SDL_SCANCODE_KP_ENTER) return 13;
    if (k.scancode >= SDL_SCANCODE_KP_1 && k.scancode <= SDL_SCANCODE_KP_9)
        return 97 + (k.scancode - SDL_SCANCODE_KP_1);
    if (k.scancode == SDL_SCANCODE_KP_0) return 96;
    const SDL_Keycode s = k.sym;
    if (s >= SDLK_0 && s <= SDLK_9) return '0' + (s - SDLK_0);
    // Letters arrive as their capitals whatever the shift state.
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

class SdlBackend : public BackendBase {
 public:
    SdlBackend(const PlatformOptions& opt, std::vector<InputEvent> replay) : BackendBase(opt, {}) {
        SetInput(std::move(replay));
    }

    ~SdlBackend() override {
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
        const int scale = std::max(opt_.scale, 1);
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // sharp pixels
        // The close button asks the game first (a close event), so it must
        // not also end the program; SDL_QUIT then comes only from a signal.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // Fullscreen comes after the window is open, the way F4 does it, so
        // that it also fills the display without a window manager.
        window_ = SDL_CreateWindow("ZENTO QUEST", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kScreenW * scale, kScreenH * scale, 0);
        if (!window_) {
            if (error) *error = std::string("cannot open the window: ") + SDL_GetError();
            return false;
        }
        // No vsync: presenting must never make a tick wait for the display.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
            return false;
        }
        // Whole-factor scaling, letterboxed and centred; SDL also maps the
        // mouse back to screen pixels through this.
        SDL_RenderSetLogicalSize(renderer_, kScreenW, kScreenH);
        SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kScreenW,
                                     kScreenH);
        if (!texture_) {
            if (error) *error = std::string("cannot create the screen texture: ") + SDL_GetError();
            return false;
        }
        SDL_DisplayMode mode;
        if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window_), &mode) == 0 &&
            mode.refresh_rate > 0)
            frameUs_ = std::max<int64_t>(1000000 / mode.refresh_rate, 4000);
        SDL_StopTextInput();
        if (!AudioOpen())
            std::fprintf(stderr, "zentoquest: no audio device, playing silently: %s\n", SDL_GetError());
        desktop_.Init(window_, scale);
        realMark_ = RealMs();
        return true;
    }

    void Run(TForm1& form) override {
        form_ = &form;
        if (opt_.fullscreen && !startedFullscreen_) {
            // Once the window system has shown the window: a window that is
            // not yet mapped keeps its size whatever it is asked.
            startedFullscreen_ = true;
            SDL_Delay(100);
            SDL_PumpEvents();
            desktop_.SetFullscreen(true, false);
        }
        if (form.OnShow) {
            form.OnShow();
            // The first tick comes one interval after the start sequence,
            // however long the loading took.
            if (form.Timer1.Enabled) form.Timer1.Enabled.Restamp(NowMs());
            realStamp1Us_ = RealUs();
        }
        while (!form.closed && !TickLimitReached()) Pump();
        Present(true);
        // ZQ_PACING_REPORT=1 tells how the ticks kept time, from the first
        // to the last, without the start-up (bench/pacing.sh reads it).
        if (const char* report = std::getenv("ZQ_PACING_REPORT"); report && *report == '1')
            std::fprintf(stderr, "pacing: %lld ticks in %lld us, %lld presents, %lld us a present\n",
                         static_cast<long long>(ticks_), static_cast<long long>(lastTickUs_ - firstTickUs_),
                         static_cast<long long>(presents_), static_cast<long long>(presentCostUs_));
    }

    // The game's clock. It moves like the headless one, from tick to tick by
    // Timer1's interval, so that the answer clock and the seconds the game
    // seeds its draws with come out the same when a recording is replayed
    // headless. Only while Timer1 is off and no tick runs does it follow the
    // real time, so that Timer2 and the wall clock still go on.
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
        // The box runs its own loop; the timers keep firing in it, so a box
        // opened between ticks leaves the game running, and one opened inside
        // a tick (with Timer1 off) holds it.
        while (!box.done && !form_->closed) Pump();
        box_ = outer;
        forceRedraw_ = true;
        if (!box.done) return okCancel ? IDCANCEL : IDOK;
        RecordAnswer(box.choice == 0);
        return box.choice == 0 || !okCancel ? IDOK : IDCANCEL;
    }

    void CloseIme() override { SDL_StopTextInput(); }
    bool Headless() const override { return false; }

 protected:
    void ResetClock() override {
        vnow_ = 0;
        realMark_ = RealMs();
        realStamp1Us_ = RealUs();
    }

 private:
    struct Box {
        std::vector<std::string> lines;
        bool okCancel = false;
        int choice = 0;  // 0 = OK, 1 = Cancel
        bool done = false;
    };

    // One round of the message loop: input, due timers, the picture, then a
    // short sleep until the next thing is due. Ticks are timed in
    // microseconds, so that a 2 ms interval really is 2 ms.
    void Pump() {
        TForm1& form = *form_;
        SDL_Event e;
        while (!form.closed && SDL_PollEvent(&e)) Handle(e);
        if (form.closed) return;
        if (desktop_.TakeRedraw()) forceRedraw_ = true;
        if (desktop_.Paused() || GameHeld()) {
            // In the background, under an overlay and while the close
            // request waits, the game stands still: no tick, no answer
            // clock, and afterwards the timers go on where they stood.
            if (GameHeld() && heldSinceUs_ < 0) heldSinceUs_ = RealUs();
            Present(false);
            SDL_WaitEventTimeout(nullptr, 50);
            return;
        }
        if (heldSinceUs_ >= 0) {
            const int64_t heldUs = RealUs() - heldSinceUs_;
            heldSinceUs_ = -1;
            realStamp1Us_ += heldUs;
            realMark_ += heldUs / 1000;
        }
        if (const int64_t paused = desktop_.TakePausedMs()) {
            realStamp1Us_ += paused * 1000;
            realMark_ += paused;
        }
        std::vector<int> held;
        desktop_.Repeats(static_cast<int64_t>(SDL_GetTicks64()), &held);  // the desktop keeps SDL time
        for (int vk : held) GameKey(vk, SDLK_UNKNOWN);
        if (form.closed) return;
        const int64_t realUs = RealUs();
        const int64_t real = realUs / 1000;
        int64_t tickDueUs = kNeverUs;  // when the next tick is due, in real time
        int64_t wakeUs = kNeverUs;     // when Timer2 is next due, in real time
        const int64_t due1 = DueAt(form.Timer1);
        if (due1 != kNever) {
            // A tick comes one real interval after Timer1 was last switched
            // on; the Timer2 events that fall before it on the game clock
            // come first, as in a headless run.
            if (form.Timer1.Enabled.since() != seenSince1_) {
                seenSince1_ = form.Timer1.Enabled.since();
                realStamp1Us_ = realUs;
            }
            tickDueUs = realStamp1Us_ + int64_t{form.Timer1.Interval} * 1000;
            if (tickDueUs <= realUs && !TickLimitReached()) {
                while (!form.closed && DueAt(form.Timer2) < due1) {
                    vnow_ = std::max(vnow_, DueAt(form.Timer2));
                    RunTimer2(form);
                }
                if (form.closed) return;
                vnow_ = std::max(vnow_, due1);
                if (ticks_++ == 0) firstTickUs_ = RealUs();
                RunTimer1(form);
                realStamp1Us_ = lastTickUs_ = RealUs();
                seenSince1_ = form.Timer1.Enabled.since();
                tickDueUs = DueAt(form.Timer1) == kNever
                                ? kNeverUs
                                : realStamp1Us_ + int64_t{form.Timer1.Interval} * 1000;
            }
            realMark_ = RealMs();
        } else if (runningTick_ < 0) {
            vnow_ += real - realMark_;
            realMark_ = real;
            while (!form.closed && DueAt(form.Timer2) <= vnow_) RunTimer2(form);
            if (DueAt(form.Timer2) != kNever) wakeUs = realUs + (DueAt(form.Timer2) - vnow_) * 1000;
        } else {
            realMark_ = real;  // a box inside a tick holds the game clock
        }
        if (form.closed) return;
        PresentBetweenTicks(tickDueUs);
        // Wake for the next frame too, unless a present is already waiting
        // for room between ticks (then the tick is what comes next).
        wakeUs = std::min(wakeUs, tickDueUs);
        const int64_t nextFrameUs = lastPresentUs_ + frameUs_;
        if (nextFrameUs > RealUs() || wakeUs == kNeverUs)
            wakeUs = std::min(wakeUs, std::max(nextFrameUs, RealUs() + 1000));
        WaitUntil(wakeUs);
    }

    // Presenting costs real time (a few milliseconds under a software
    // display), and the tick must not wait for it. So the picture goes out
    // in the gap before the next tick when it fits there; when the ticks come
    // faster than a present takes, it goes out only often enough to spend a
    // small share of the time on presenting.
    void PresentBetweenTicks(int64_t tickDueUs) {
        const int64_t now = RealUs();
        if (now - lastPresentUs_ < frameUs_) return;
        if (tickDueUs != kNeverUs && tickDueUs - now < presentCostUs_ + kPresentMarginUs &&
            now - lastPresentUs_ < presentCostUs_ * kPresentShareDivisor)
            return;
        Present(false);
    }

    // Sleeps until the given real time or the next event. The last stretch
    // is slept in microseconds, where a millisecond wait would overshoot.
    void WaitUntil(int64_t wakeUs) {
        const int64_t rest = wakeUs - RealUs();
        if (rest <= 0) return;
        if (rest > 2000) {
            SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<int64_t>((rest - 1000) / 1000, 100)));
            return;
        }
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        if (rest > kSpinUs) std::this_thread::sleep_for(std::chrono::microseconds(rest - kSpinUs));
        // A busy wait, not a yield: yielding hands the core to whatever else
        // runs for a whole time slice, milliseconds late.
        while (RealUs() < wakeUs) {
        }
    }

    static int64_t RealUs() {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    static int64_t RealMs() { return RealUs() / 1000; }

    // A key from a controller or a remapped key goes where a keyboard's would.
    void GameKey(int vk, SDL_Keycode sym) {
        if (vk == 0) return;
        if (box_) {
            BoxKey(vk, sym);
        } else {
            DeliverKey(*form_, vk, true);
        }
    }

    void Handle(const SDL_Event& e) {
        TForm1& form = *form_;
        std::vector<int> padKeys;
        // Alt+F4 is a close request, with or without a window manager to
        // turn it into one; it is never F4's fullscreen.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F4 && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat) CloseRequest();
            return;
        }
        if (desktop_.Handle(e, shown_, &padKeys)) {
            for (int vk : padKeys) GameKey(vk, SDLK_UNKNOWN);
            if (desktop_.TakeRedraw()) forceRedraw_ = true;
            return;
        }
        switch (e.type) {
            case SDL_QUIT:  // a signal (Ctrl+C in the terminal, logging out)
                form.Close();
                break;
            case SDL_WINDOWEVENT:
                forceRedraw_ = true;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseRequest();
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == heldBoxKey_) heldBoxKey_ = SDLK_UNKNOWN;
                break;
            case SDL_KEYDOWN: {
                const SDL_Keysym& k = e.key.keysym;
                // The key that closed a box repeats until it is released;
                // those repeats belong to the box, not to the game.
                if (e.key.repeat && k.sym == heldBoxKey_) break;
                heldBoxKey_ = SDLK_UNKNOWN;
                const int vk = desktop_.MapKey(k, VirtualKey(k));
                if (vk == 0) break;
                // A held F1 or F2 opens its overlay once, not on and off.
                if (e.key.repeat && (vk == kKeyF1 || vk == kKeyF2)) break;
                if (box_) {
                    BoxKey(vk, k.sym);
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

    // The close button or Alt+F4. An open box takes it as its Cancel, as
    // it would take Esc; otherwise the game decides.
    void CloseRequest() {
        if (box_) {
            box_->choice = box_->okCancel ? 1 : 0;
            box_->done = true;
            return;
        }
        forceRedraw_ = true;
        RequestClose(*form_);
    }

    void WindowValues(OverlayValues* v) const override {
        v->window = true;
        v->musicVolume = desktop_.MusicVolume();
        v->soundVolume = desktop_.SoundVolume();
        v->fullscreen = desktop_.Fullscreen();
        v->zoom = desktop_.Zoom();
        v->maxZoom = desktop_.MaxZoom();
    }

    void ApplyWindowChange(const OverlayChange& c) override {
        switch (c.item) {
            case OverlayItem::MusicVolume:
                desktop_.SetVolume(true, c.value);
                break;
            case OverlayItem::SoundVolume:
                desktop_.SetVolume(false, c.value);
                break;
            case OverlayItem::Fullscreen:
                desktop_.SetFullscreen(c.value != 0);
                break;
            case OverlayItem::Zoom:
                desktop_.SetZoom(c.value);
                break;
            default:
                break;
        }
        forceRedraw_ = true;
    }

    static int ClampX(int x) { return std::clamp(x, 0, kScreenW - 1); }
    static int ClampY(int y) { return std::clamp(y, 0, kScreenH - 1); }

    void BoxKey(int vk, SDL_Keycode sym) {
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
                heldBoxKey_ = sym;
                break;
            case 27:
                b.choice = b.okCancel ? 1 : 0;
                b.done = true;
                heldBoxKey_ = sym;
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

    // Shows the form's picture at most once a display frame, and only when
    // it changed; never waits for the display.
    void Present(bool now) {
        const int64_t t = RealUs();
        if (!now && t - lastPresentUs_ < frameUs_) return;
        lastPresentUs_ = t;
        ComposeScreen(*form_, &frame_);
        if (box_) DrawBox(frame_, box_->lines, box_->okCancel, box_->choice);
        if (OpenOverlay() != Overlay::None) overlay_.Draw(frame_, CurrentValues(*form_));
        if (const std::string note = desktop_.Note(); !note.empty()) DrawNote(frame_, note);
        if (!forceRedraw_ && frame_.pixels == shown_.pixels) return;
        forceRedraw_ = false;
        shown_ = frame_;
        SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        // What a present costs, smoothed, decides when one fits between ticks.
        presentCostUs_ += (RealUs() - t - presentCostUs_) / 8;
        ++presents_;
    }

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    TForm1* form_ = nullptr;
    Box* box_ = nullptr;
    SDL_Keycode heldBoxKey_ = SDLK_UNKNOWN;
    int64_t vnow_ = 0;          // the game clock
    int64_t realMark_ = 0;      // real time the game clock was last set by
    int64_t realStamp1Us_ = 0;  // real time (us) Timer1 was last switched on or ticked
    int64_t seenSince1_ = -1;   // Timer1's switch-on time on the game clock, as last seen
    int64_t heldSinceUs_ = -1;  // real time (us) the game began to stand still, or -1
    static constexpr int64_t kNeverUs = INT64_MAX;
    static constexpr int64_t kPresentMarginUs = 200;     // slack left before a due tick
    static constexpr int64_t kPresentShareDivisor = 50;  // presents take at most ~2% of the time
    static constexpr int64_t kSpinUs = 200;              // the last stretch of a wait, spun for precision
    int64_t frameUs_ = 16667;                            // one display refresh
    int64_t lastPresentUs_ = -1000000;
    int64_t presentCostUs_ = 1000;
    int64_t ticks_ = 0, presents_ = 0, firstTickUs_ = 0, lastTickUs_ = 0;  // for the pacing report
    bool forceRedraw_ = true;
    bool startedFullscreen_ = false;
    Picture frame_, shown_;
    SdlDesktop desktop_;
};

}  // namespace

Backend* MakeSdlBackend(const PlatformOptions& opt, std::vector<InputEvent> replay, std::string* error) {
    auto* b = new SdlBackend(opt, std::move(replay));
    if (!b->Init(error)) {
        delete b;
        return nullptr;
    }
    return b;
}

}  // namespace zq_platform
