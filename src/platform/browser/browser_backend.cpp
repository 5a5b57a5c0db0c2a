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
#include "platform/sdl/sdl_events.h"

namespace zq_platform {
namespace {

// After a stall (a slow frame, a hidden tab) the ticks catch up for at most
// this long, then go on from now instead of racing through the backlog.
constexpr int64_t kMaxCatchUpUs = 100000;

// Keys from the page's touch pad, taken at the next frame.
std::deque<int> gPadKeys;

class BrowserBackend : public SdlEventBackend {
 public:
    BrowserBackend(const PlatformOptions& opt, std::vector<InputEvent> replay) : SdlEventBackend(opt, {}) {
        SetInput(std::move(replay));
    }

    bool Init(std::string* error) {
        if (!StartVideo(error)) return false;
        // The canvas keeps the game's own size; the page scales it by whole
        // factors with sharp pixels, and SDL maps the mouse back through it.
        window_ = SDL_CreateWindow("ZENTO QUEST", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kScreenW,
                                   kScreenH, 0);
        if (!window_) {
            if (error) *error = std::string("cannot open the canvas: ") + SDL_GetError();
            return false;
        }
        // The software renderer puts the picture on a 2D canvas: the page
        // scales it, and a WebGL context would only add to the start.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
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
        // The audio opens with the first sound, after the title shows: the
        // browser's audio takes a moment to start.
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

    void CloseIme() override {}

 private:
    int64_t RealUs() const override { return static_cast<int64_t>(emscripten_get_now() * 1000.0); }

    // The box waits frame by frame.
    void WaitForBox(const Box& box) override {
        forceRedraw_ = true;
        while (!box.done && !form_->closed) {
            Frame();
            if (box.done || form_->closed) break;
            PageWaitFrame();
        }
    }

    // The browser's own keys: F4 and Alt+Enter ask the page for the whole
    // screen; F5 and F12 mean nothing here (the page keeps the browser from
    // reloading on F5 while the game has the keys; F12 opens its tools).
    bool OwnKey(const SDL_KeyboardEvent& e) override {
        const SDL_Keysym& k = e.keysym;
        const bool altEnter = (k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT);
        if (altEnter || k.sym == SDLK_F4) {
            if (e.type == SDL_KEYDOWN && !e.repeat) PageToggleFullscreen();
            return true;
        }
        return k.sym == SDLK_F5 || k.sym == SDLK_F12;
    }

    // The page's touch pad.
    void TakeOtherKeys() override {
        while (!form_->closed && !gPadKeys.empty()) {
            const int vk = gPadKeys.front();
            gPadKeys.pop_front();
            GameKey(vk, SDLK_UNKNOWN);
        }
        // A bank from the page waits while a box is open, like a drop.
        BankChoice which;
        std::string path;
        if (!form_->closed && !box_ && TakeOfferedBank(&which, &path)) {
            overlay_.Close();
            forceRedraw_ = true;
            OfferBank(*form_, which, path);
        }
    }

    // One animation frame: input, the ticks that fell due, the picture.
    void Frame() {
        switch (TakeInput()) {
            case Round::Closed:
                return;
            case Round::Held:
                Present(false);
                return;
            case Round::Run:
                break;
        }
        RunDueTimers();
        if (!form_->closed) Present(false);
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
            // Until the title is on the screen a frame runs one tick: the
            // picture goes out before the next tick starts the music, whose
            // file the page still has to fetch.
            if (!presented_) break;
        }
        realMark_ = RealUs() / 1000;
    }

    // The settings overlay shows the volumes; the page itself has no zoom
    // and takes the whole screen from its own button.
    void WindowValues(OverlayValues* v) const override {
        v->window = false;
        v->page = true;
        v->musicVolume = desktop_.MusicVolume();
        v->soundVolume = desktop_.SoundVolume();
    }

    void ApplyWindowChange(const OverlayChange& c) override {
        if (c.item == OverlayItem::MusicVolume) desktop_.SetVolume(true, c.value);
        if (c.item == OverlayItem::SoundVolume) desktop_.SetVolume(false, c.value);
        forceRedraw_ = true;
    }

    // Shows the picture when it changed; the browser puts it on screen with
    // its next frame.
    void Present(bool force) {
        if (!ComposeFrame(force)) return;
        SDL_UpdateTexture(texture_, nullptr, frame_.pixels.data(), frame_.width * 4);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        if (!presented_) {
            presented_ = true;
            PageFirstFrame();
        }
    }

    bool presented_ = false;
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
