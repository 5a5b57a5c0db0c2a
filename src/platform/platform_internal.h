// What the backends share inside the platform layer: replay and recording of
// player events, timer firing, and the hooks the media players and fonts use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/overlay.h"

namespace zq_platform {

// Common to both backends: the timers, replay and recording.
class BackendBase : public Backend {
 public:
    BackendBase(const PlatformOptions& opt, std::vector<InputEvent> replay);
    ~BackendBase() override;

    int64_t WallSeconds() override;
    int64_t Ticks() const override { return ticks_; }
    void SetInput(std::vector<InputEvent> events) override;
    void SetMaxTicks(int64_t n) override { opt_.maxTicks = n; }
    void Reset() override;
    void RequestClose(TForm1& form) override;
    Overlay OpenOverlay() const override { return overlay_.open(); }
    void OfferBank(TForm1& form, BankChoice which, const std::string& path) override;

 protected:
    virtual void ResetClock() = 0;
    bool TickLimitReached() const { return opt_.maxTicks >= 0 && ticks_ >= opt_.maxTicks; }
    // When each timer is next due on the platform clock, or kNever.
    static constexpr int64_t kNever = INT64_MAX;
    static int64_t DueAt(const TTimer& t);
    // Delivers the replayed events of the coming tick, then runs it.
    void RunTimer1(TForm1& form);
    void RunTimer2(TForm1& form);
    // Delivers replayed events whose tick has come (all with tick <= t).
    void DeliverReplay(TForm1& form, int64_t t);
    // The tick a player event belongs to: the running tick inside a handler,
    // otherwise the next one.
    int64_t EventTick() const { return runningTick_ >= 0 ? runningTick_ : ticks_; }
    // A key goes to an open overlay (unrecorded: only the settings it
    // changes are recorded) or, when none is open and it opens none, to the
    // game.
    void DeliverKey(TForm1& form, int key, bool record);
    void DeliverClick(TForm1& form, int x, int y, bool record);
    void DeliverSetting(TForm1& form, GameSetting which, int value, bool record);
    // The game stands still while an overlay is open or the close request
    // waits for its answer.
    bool GameHeld() const { return overlay_.open() != Overlay::None || closing_; }
    // What the settings overlay shows; the window's part comes from the
    // backend that has one.
    OverlayValues CurrentValues(const TForm1& form) const;
    virtual void WindowValues(OverlayValues* v) const;
    // A change of the window's own settings (volumes, fullscreen, zoom).
    virtual void ApplyWindowChange(const OverlayChange&) {}
    // A line of the settings' question page chosen, and the bank files.
    void ChooseBankLine(TForm1& form, int line);
    static std::vector<std::string> BankFiles();
    OverlayState overlay_;
    void RecordAnswer(bool ok);
    // Every box's text goes to PlatformLog() in UTF-8.
    static void LogBox(const std::string& sjis);
    // Takes a queued answer if there is one.
    bool TakeAnswer(bool* ok);

    PlatformOptions opt_;
    int64_t ticks_ = 0;
    int64_t runningTick_ = -1;
    int64_t startWall_ = 0;

 private:
    void Record(const InputEvent& e);
    std::vector<InputEvent> replay_;
    size_t replayPos_ = 0;
    std::deque<bool> answers_;
    FILE* record_ = nullptr;
    bool closing_ = false;
};

Backend* MakeHeadlessBackend(const PlatformOptions& opt, std::vector<InputEvent> replay, std::string* error);
Backend* MakeSdlBackend(const PlatformOptions& opt, std::vector<InputEvent> replay, std::string* error);

// Makes backend the one Platform() answers (owned; nullptr for none),
// deleting the one before.
void InstallBackend(Backend* backend);

// The platform clock in ms, 0 before InitPlatform.
int64_t ClockMs();
bool PlatformReady();

// Audio: the SDL backend opens a real device; the headless one opens the
// dummy driver only to learn the lengths of the files.
bool AudioOpen();
void CloseAudio();
// Volumes of the music and the effects (0..MIX_MAX_VOLUME), kept for when
// the audio opens and applied at once when it is open.
void SetAudioVolumes(int music, int sound);
// A path as the media log shows it: '\\' as '/', relative to the data
// directory when it lies under it.
std::string MediaLogName(const std::string& path);
std::string MediaPath(const std::string& gamePath);
// Files the web page brings only on request: the music when a piece is first
// played, the fonts when the first text is drawn (so the title shows before
// they arrive). LateFile is true for such a file that is not there yet;
// FetchLateFile waits until it is, true when the file is there. On the
// desktop every file is on disk from the start.
bool LateFile(const std::string& path);
bool FetchLateFile(const std::string& path);
// How long the game has waited so far for the page to bring a file or to keep
// the save folder, in microseconds; nothing on the desktop.
int64_t WaitedUs();
// The audio driver a headless run decodes the sound files with, to learn
// their lengths; nothing is played on it.
const char* HeadlessAudioDriver();
void SetDataDir(const std::string& dir);

// Fonts of the labels.
bool CreateLabelFonts(const std::string& fontDir, std::string* error);

// Draws a modal box's frame, text and buttons over a composed screen.
struct BoxLayout {
    int left, top, right, bottom;
    int okLeft, okRight, cancelLeft, cancelRight, buttonTop, buttonBottom;
};
BoxLayout LayoutBox(const std::vector<std::string>& sjisLines, bool okCancel);
void DrawBox(Picture& screen, const std::vector<std::string>& sjisLines, bool okCancel, int choice);
std::vector<std::string> SplitLines(const std::string& sjis);

}  // namespace zq_platform
