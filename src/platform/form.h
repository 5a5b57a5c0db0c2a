// The one window of the game and its controls: the screen image, the hero
// sprite, the hidden picture stores, font labels, two timers and two media
// players. The scenes see only this; the backends make it real.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/canvas.h"

class TImage {
 public:
    TImage() : Canvas(Picture) {}
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;

    bool Visible = false;
    bool Transparent = false;  // the colour of the bottom-left pixel is not drawn
    int Left = 0, Top = 0, Width = 0, Height = 0;
    ::Picture Picture;
    TCanvas Canvas;

    // Sets the picture to w x h (black) and the control to the same size.
    void SetSize(int w, int h);
};

// A timer's Enabled flag. It reads and assigns like a bool, and remembers
// when it was last switched on: a timer counts its interval from that moment,
// which is what makes the frame tick wait one interval after the end of the
// previous tick (the tick switches its timer off and on again).
class TimerSwitch {
 public:
    TimerSwitch& operator=(bool on);
    TimerSwitch& operator=(const TimerSwitch& other) { return *this = static_cast<bool>(other); }
    operator bool() const { return on_; }
    // Platform clock (ms) at the last switch from off to on.
    int64_t since() const { return since_; }
    void Restamp(int64_t ms) { since_ = ms; }

 private:
    bool on_ = false;
    int64_t since_ = 0;
};

struct TTimer {
    TimerSwitch Enabled;
    int Interval = 0;  // ms; 0 or less never fires
    void (*OnTimer)() = nullptr;
};

enum class TMPMode { NotReady, Stopped, Playing, Open };

// One media player: a wave player for effects or an MP3 player for music.
// Every operation returns false on failure and never throws.
class TMediaPlayer {
 public:
    TMediaPlayer();
    ~TMediaPlayer();
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    std::string FileName;  // as the game writes it: appDir + "SE\\ok.wav"
    bool Open();
    bool Play();  // from the start when the player stands at the end
    bool Stop();
    bool Close();
    TMPMode Mode() const;

    int channel = 0;  // 0 = effects (MPlay1), 1 = music (MPlay2)

    struct Impl;

 private:
    std::unique_ptr<Impl> impl_;
};

// The settings of the save file's settings block that a player can change
// while playing, and what they hold now.
enum class GameSetting { Speed, Sound, Easy };
struct GameSettings {
    int speed = 0;  // 0 (slowest) .. 4
    bool soundOn = true;
    bool easy = false;
};

// Which questions the player asked for beside the game (a dropped file, the
// settings overlay, a replay): a bank file, the standard questions again, or
// the questions in the missed list.
enum class BankChoice { File, Standard, Missed };

// What the settings overlay shows of the questions in play: the bank's name
// ("" for the standard questions) and how many it has.
struct BankInfo {
    std::string name;
    int count = 0;
};

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct TForm1 {
    std::string Caption = "ZENTO QUEST";
    int ClientWidth = 576, ClientHeight = 384;

    TImage Image4;                        // the screen
    TImage Image3;                        // hero sprite over the screen, 32 x 32, transparent
    TImage Image62;                       // title picture shown in place of the screen
    TImage Image100, Image101, Image102;  // whole-map pictures
    TImage Image2;                        // icon sheet
    TImage Image1;                        // enemy sheet
    TImage Image50, Image51, Image52;     // hero sprites
    TImage Image99;                       // six 16 x 16 patch tiles
    TImage Image5;                        // old map
    TImage Image66;                       // ending picture

    TLabel Label1, Label2, Label3, Label4, Label5, Label50;
    TTimer Timer1, Timer2;
    TMediaPlayer MPlay1, MPlay2;

    // Event handlers the game installs.
    void (*OnShow)() = nullptr;
    void (*OnKeyDown)(int key) = nullptr;
    void (*OnMouseMove)(int x, int y) = nullptr;
    void (*OnClick)() = nullptr;
    // The key a click at (x, y) stands for while the game waits for that
    // key (an answer of the question on the screen, fight or flee), or 0.
    // Such a click is that key and nothing else.
    int (*OnKeyAt)(int x, int y) = nullptr;
    // The player asked to close the window; true lets it close. Unset: it
    // closes at once.
    bool (*OnCloseQuery)() = nullptr;
    // The settings overlay reads the game's settings and changes one of
    // them (speed 0..4, sound and easy 0 or 1).
    GameSettings (*OnGetSettings)() = nullptr;
    void (*OnSetSetting)(GameSetting which, int value) = nullptr;
    // The player offered other questions (path: the file, for File only).
    // The game asks, and on yes starts again at the title with them.
    void (*OnChooseBank)(BankChoice which, const std::string& path) = nullptr;
    BankInfo (*OnGetBank)() = nullptr;

    // Closing ends the message loop and so the program.
    void Close();
    bool closed = false;
};

extern TForm1* Form1;

// Replaces Form1 with a fresh form whose controls have the sizes, places and
// fonts the game expects (fonts need InitPlatform first).
void CreateForm1();

// Modal boxes. The text is Shift-JIS.
void ShowMessage(const char* sjis);
int MessageBox(const char* sjisText, const char* sjisCaption, bool okCancel);

// Switches the input method off so that keys arrive as plain keys.
void CloseIme();

// Current wall-clock time in seconds (virtual in headless runs).
int64_t NowSeconds();
