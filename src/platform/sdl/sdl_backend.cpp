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
#include "platform/sdl/sdl_events.h"

namespace zq_platform {
namespace {

class SdlBackend : public SdlEventBackend {
 public:
    SdlBackend(const PlatformOptions& opt, std::vector<InputEvent> replay) : SdlEventBackend(opt, {}) {
        SetInput(std::move(replay));
    }

    bool Init(std::string* error) {
        if (!StartVideo(error)) return false;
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
            stamp1Us_ = RealUs();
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

    void CloseIme() override { SDL_StopTextInput(); }

 private:
    // One round of the message loop: input, due timers, the picture, then a
    // short sleep until the next thing is due. Ticks are timed in
    // microseconds, so that a 2 ms interval really is 2 ms.
    void Pump() {
        TForm1& form = *form_;
        switch (TakeInput()) {
            case Round::Closed:
                return;
            case Round::Held:
                Present(false);
                SDL_WaitEventTimeout(nullptr, 50);
                return;
            case Round::Run:
                break;
        }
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
                stamp1Us_ = realUs;
            }
            tickDueUs = stamp1Us_ + int64_t{form.Timer1.Interval} * 1000;
            if (tickDueUs <= realUs && !TickLimitReached()) {
                while (!form.closed && DueAt(form.Timer2) < due1) {
                    vnow_ = std::max(vnow_, DueAt(form.Timer2));
                    RunTimer2(form);
                }
                if (form.closed) return;
                vnow_ = std::max(vnow_, due1);
                if (ticks_++ == 0) firstTickUs_ = RealUs();
                RunTimer1(form);
                stamp1Us_ = lastTickUs_ = RealUs();
                seenSince1_ = form.Timer1.Enabled.since();
                tickDueUs = DueAt(form.Timer1) == kNever ? kNeverUs
                                                         : stamp1Us_ + int64_t{form.Timer1.Interval} * 1000;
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

    int64_t RealUs() const override {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    int64_t RealMs() const { return RealUs() / 1000; }

    // The box runs its own message loop.
    void WaitForBox(const Box& box) override {
        while (!box.done && !form_->closed) Pump();
    }

    // Alt+F4 is a close request, with or without a window manager to turn
    // it into one; it is never F4's fullscreen.
    bool OwnKey(const SDL_KeyboardEvent& k) override {
        if (k.type != SDL_KEYDOWN || k.keysym.sym != SDLK_F4 || !(k.keysym.mod & KMOD_ALT)) return false;
        if (!k.repeat) CloseRequest();
        return true;
    }

    void CloseEvent(bool signal) override {
        if (signal) {
            form_->Close();
        } else {
            CloseRequest();
        }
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

    // Shows the form's picture at most once a display frame, and only when
    // it changed; never waits for the display.
    void Present(bool now) {
        const int64_t t = RealUs();
        if (!now && t - lastPresentUs_ < frameUs_) return;
        lastPresentUs_ = t;
        if (!ComposeFrame(false)) return;
        SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        // What a present costs, smoothed, decides when one fits between ticks.
        presentCostUs_ += (RealUs() - t - presentCostUs_) / 8;
        ++presents_;
    }

    static constexpr int64_t kNeverUs = INT64_MAX;
    static constexpr int64_t kPresentMarginUs = 200;     // slack left before a due tick
    static constexpr int64_t kPresentShareDivisor = 50;  // presents take at most ~2% of the time
    static constexpr int64_t kSpinUs = 200;              // the last stretch of a wait, spun for precision
    int64_t frameUs_ = 16667;                            // one display refresh
    int64_t lastPresentUs_ = -1000000;
    int64_t presentCostUs_ = 1000;
    int64_t ticks_ = 0, presents_ = 0, firstTickUs_ = 0, lastTickUs_ = 0;  // for the pacing report
    bool startedFullscreen_ = false;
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
