// The event handling the desktop window and the web page share.
#include "platform/sdl/sdl_events.h"

#include <algorithm>

#include "platform/overlay.h"
#include "platform/screenshot.h"

namespace zq_platform {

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

SdlEventBackend::~SdlEventBackend() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

bool SdlEventBackend::StartVideo(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        if (error) *error = std::string("cannot start SDL video: ") + SDL_GetError();
        return false;
    }
    return true;
}

int SdlEventBackend::MessageBox(const std::string& sjisText, const std::string&, bool okCancel) {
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
    // The timers keep firing while the box waits, so a box opened between
    // ticks leaves the game running, and one opened inside a tick (with
    // Timer1 off) holds it.
    WaitForBox(box);
    box_ = outer;
    forceRedraw_ = true;
    if (!box.done) return okCancel ? IDCANCEL : IDOK;
    RecordAnswer(box.choice == 0);
    return box.choice == 0 || !okCancel ? IDOK : IDCANCEL;
}

void SdlEventBackend::ResetClock() {
    vnow_ = 0;
    realMark_ = RealUs() / 1000;
    stamp1Us_ = RealUs();
}

SdlEventBackend::Round SdlEventBackend::TakeInput() {
    TForm1& form = *form_;
    SDL_Event e;
    while (!form.closed && SDL_PollEvent(&e)) Handle(e);
    TakeOtherKeys();
    if (form.closed) return Round::Closed;
    if (desktop_.TakeRedraw()) forceRedraw_ = true;
    if (desktop_.Paused() || GameHeld()) {
        // In the background, under an overlay and while the close request
        // waits, the game stands still: no tick, no answer clock, and
        // afterwards the timers go on where they stood.
        if (GameHeld() && heldSinceUs_ < 0) heldSinceUs_ = RealUs();
        return Round::Held;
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
    desktop_.Repeats(static_cast<int64_t>(SDL_GetTicks64()), &held);  // the desktop keeps SDL time
    for (int vk : held) GameKey(vk, SDLK_UNKNOWN);
    return Round::Run;
}

void SdlEventBackend::GameKey(int vk, SDL_Keycode sym) {
    if (vk == 0) return;
    if (box_) {
        BoxKey(vk, sym);
    } else {
        DeliverKey(*form_, vk, true);
    }
}

void SdlEventBackend::Handle(const SDL_Event& e) {
    TForm1& form = *form_;
    if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && OwnKey(e.key)) return;
    std::vector<int> padKeys;
    if (desktop_.Handle(e, shown_, &padKeys)) {
        for (int vk : padKeys) GameKey(vk, SDLK_UNKNOWN);
        if (desktop_.TakeRedraw()) forceRedraw_ = true;
        return;
    }
    switch (e.type) {
        case SDL_QUIT:
            CloseEvent(true);
            break;
        case SDL_WINDOWEVENT:
            forceRedraw_ = true;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) CloseEvent(false);
            break;
        case SDL_KEYUP:
            if (e.key.keysym.sym == heldBoxKey_) heldBoxKey_ = SDLK_UNKNOWN;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            // The key that closed a box repeats until it is released; those
            // repeats belong to the box, not to the game.
            if (e.key.repeat && k.sym == heldBoxKey_) break;
            heldBoxKey_ = SDLK_UNKNOWN;
            const int vk = desktop_.MapKey(k, VirtualKey(k));
            if (vk == 0) break;
            // A held F1 or F2 opens its overlay once, not on and off.
            if (e.key.repeat && (vk == kKeyF1 || vk == kKeyF2)) break;
            GameKey(vk, k.sym);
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
        case SDL_DROPFILE:
            // A file dropped onto the window is offered as a question bank.
            // While a box waits for its answer a scene is halfway through its
            // step, so a drop then is let go.
            if (e.drop.file && !box_) {
                const std::string path = e.drop.file;
                overlay_.Close();
                forceRedraw_ = true;
                OfferBank(form, BankChoice::File, path);
            }
            SDL_free(e.drop.file);
            break;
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

void SdlEventBackend::CloseRequest() {
    if (box_) {
        box_->choice = box_->okCancel ? 1 : 0;
        box_->done = true;
        return;
    }
    forceRedraw_ = true;
    RequestClose(*form_);
}

void SdlEventBackend::BoxKey(int vk, SDL_Keycode sym) {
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

void SdlEventBackend::BoxPoint(int x, int y, bool click) {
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

bool SdlEventBackend::ComposeFrame(bool force) {
    ComposeScreen(*form_, &frame_);
    if (box_) DrawBox(frame_, box_->lines, box_->okCancel, box_->choice);
    if (OpenOverlay() != Overlay::None) overlay_.Draw(frame_, CurrentValues(*form_));
    if (const std::string note = desktop_.Note(); !note.empty()) DrawNote(frame_, note);
    if (!force && !forceRedraw_ && frame_.pixels == shown_.pixels) return false;
    forceRedraw_ = false;
    shown_ = frame_;
    return true;
}

}  // namespace zq_platform
