// What a backend provides: the message loop with its timers, the clock,
// modal boxes, the input method and the audio output. Two exist: SDL2 (a real
// window and sound) and headless (no window, no device, a virtual clock).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/replay.h"

struct PlatformOptions {
    bool headless = false;
    int scale = 2;
    bool fullscreen = false;
    bool hasClock = false;
    int64_t clockSeconds = 0;  // --clock
    std::string inputFile;     // --input
    std::string recordFile;    // --record
    int64_t maxTicks = -1;     // --ticks
    bool timeTicks = false;    // --time-ticks
    std::string fontDir;       // where the font files are looked up first
    std::string dataDir;       // media log paths are shown relative to it;
                               // empty = the program's directory
};

class Backend {
 public:
    virtual ~Backend() = default;
    // Runs the form: OnShow (when set), then timers and input until the
    // form is closed, the game halts (no timer left running) or the tick
    // limit is reached. Calling it again (OnShow cleared) goes on from there.
    virtual void Run(TForm1& form) = 0;
    virtual int64_t NowMs() = 0;
    virtual int64_t WallSeconds() = 0;
    virtual int MessageBox(const std::string& sjisText, const std::string& sjisCaption, bool okCancel) = 0;
    virtual void CloseIme() = 0;
    virtual bool Headless() const = 0;
    // Ticks of Timer1 run so far.
    virtual int64_t Ticks() const = 0;
    // Replaces the replayed events. A key or click of tick T comes just
    // before the Timer1 tick whose number (Ticks() before it runs) is T; one
    // whose tick has passed comes before the next tick. Inside a tick's
    // handler Ticks() already counts that tick. Answers go to the boxes in
    // their order; a box with no answer left gets OK (headless) or is shown.
    virtual void SetInput(std::vector<InputEvent> events) = 0;
    // Run stops after n Timer1 ticks; -1 = no limit.
    virtual void SetMaxTicks(int64_t n) = 0;
    // Back to tick 0 and, headless, virtual time 0; forgets queued events.
    virtual void Reset() = 0;
    // What the window's close button does: recorded as a close event, then
    // the form's OnCloseQuery decides (no handler: the form closes).
    virtual void RequestClose(TForm1& form) = 0;
    // The help (F1) or settings (F2) overlay, drawn over the game's picture
    // while the game stands still; None when neither is open.
    enum class Overlay { None, Help, Settings };
    virtual Overlay OpenOverlay() const = 0;
    // Other questions offered beside the game (a dropped file, a page's
    // choice): recorded, then handed to the form's OnChooseBank.
    virtual void OfferBank(TForm1& form, BankChoice which, const std::string& path) = 0;
};

// Creates the backend and the fonts; false with *error when that fails.
bool InitPlatform(const PlatformOptions& opt, std::string* error);
void ShutdownPlatform();
Backend& Platform();

// What the platform did that a test or --dump-state may want to see.
struct PlatformRecord {
    std::vector<std::string> messageBoxes;  // UTF-8 texts of every box, in order
    std::vector<std::string> mediaLog;      // e.g. "play SE/ok.wav", "stop music"
};
PlatformRecord& PlatformLog();
