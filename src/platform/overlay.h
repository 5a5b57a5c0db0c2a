// The help (F1) and settings (F2) overlays and the short notes the window
// shows (where F12 put a picture). They are drawn over the game's picture by
// the platform layer and never touch the form's own images; any backend that
// shows a picture can use them.
#pragma once

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/canvas.h"

namespace zq_platform {

// What the settings overlay shows: the game's settings and the window's.
struct OverlayValues {
    GameSettings game;
    int musicVolume = 100, soundVolume = 100;  // 0..100
    bool fullscreen = false;
    int zoom = 1, maxZoom = 1;
    bool window = false;  // a real window: fullscreen and zoom can change
    bool page = false;    // the web page: its buttons take the place of F5, F12 and Alt+F4
    BankInfo bank;        // the questions in play
    // The files of the banks folder beside the save (names, UTF-8), and
    // whether a missed list is there to play.
    std::vector<std::string> bankFiles;
    bool missedList = false;
};

enum class OverlayItem { Speed, Sound, Easy, MusicVolume, SoundVolume, Fullscreen, Zoom, Bank };
constexpr int kOverlayItemCount = 8;

// The lines of the question page the settings open from their 問題集 line:
// back to the standard questions, the missed questions, then the files.
constexpr int kBankLineStandard = 0, kBankLineMissed = 1, kBankLineFirstFile = 2;

// One change the player made in the settings overlay and the new value
// (speed 0..4, volumes 0..100, zoom 1..maxZoom, the rest 0 or 1; for Bank
// the chosen line of the question page, after which the overlay is closed).
struct OverlayChange {
    OverlayItem item;
    int value;
};

constexpr int kKeyF1 = 112, kKeyF2 = 113;

class OverlayState {
 public:
    Backend::Overlay open() const { return open_; }
    // Opens one overlay; the settings open with the cursor on the top line.
    void Open(Backend::Overlay which);
    void Close() { open_ = Backend::Overlay::None; }
    int cursor() const { return cursor_; }
    // The question page of the settings is open (its cursor is bankCursor()).
    bool bankPage() const { return bankPage_; }
    int bankCursor() const { return bankCursor_; }
    // Offers a virtual key: F1 and F2 open or switch, and every key is the
    // overlay's while one is open. True when the overlay took the key.
    bool Key(int vk, const OverlayValues& now, std::vector<OverlayChange>* changes);
    void Draw(Picture& screen, const OverlayValues& now) const;

 private:
    void DrawBankPage(TCanvas& c, const OverlayValues& now) const;
    Backend::Overlay open_ = Backend::Overlay::None;
    int cursor_ = 0;
    bool bankPage_ = false;
    int bankCursor_ = 0;
};

// The lines of the help overlay, Shift-JIS: key, then what it does ("" for a
// heading in the key column); page: the web page's list.
std::vector<std::pair<std::string, std::string>> HelpLines(bool page = false);

// A one-line note along the top of the picture, Shift-JIS.
void DrawNote(Picture& screen, const std::string& sjis);

}  // namespace zq_platform
