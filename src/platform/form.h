// The one window of the game and its controls: the screen image, the hero
// sprite, the hidden picture stores, font labels, two timers and two media
// players. The scenes see only this; the backends make it real.
#pragma once

#include <cstdint>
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

struct TTimer {
    bool Enabled = false;
    int Interval = 0;  // ms
    void (*OnTimer)() = nullptr;
};

enum class TMPMode { NotReady, Stopped, Playing, Open };

// One media player: a wave player for effects or an MP3 player for music.
// Every operation returns false on failure and never throws.
class TMediaPlayer {
   public:
    std::string FileName;
    bool Open();
    bool Play();  // from the start when the player stands at the end
    bool Stop();
    bool Close();
    TMPMode Mode() const;

    int channel = 0;  // 0 = effects (MPlay1), 1 = music (MPlay2)
};

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

struct TForm1 {
    std::string Caption = "ZENTO QUEST";
    int ClientWidth = 576, ClientHeight = 384;

    TImage Image4;    // the screen
    TImage Image3;    // hero sprite over the screen, 32 x 32, transparent
    TImage Image62;   // title picture shown in place of the screen
    TImage Image100, Image101, Image102;  // whole-map pictures
    TImage Image2;    // icon sheet
    TImage Image1;    // enemy sheet
    TImage Image50, Image51, Image52;     // hero sprites
    TImage Image99;   // six 16 x 16 patch tiles
    TImage Image5;    // old map
    TImage Image66;   // ending picture

    TLabel Label1, Label2, Label3, Label4, Label5, Label50;
    TTimer Timer1, Timer2;
    TMediaPlayer MPlay1, MPlay2;

    // Event handlers the game installs.
    void (*OnShow)() = nullptr;
    void (*OnKeyDown)(int key) = nullptr;
    void (*OnMouseMove)(int x, int y) = nullptr;
    void (*OnClick)() = nullptr;

    // Closing ends the message loop and so the program.
    void Close();
    bool closed = false;
};

extern TForm1* Form1;

// Modal boxes. The text is Shift-JIS.
void ShowMessage(const char* sjis);
int MessageBox(const char* sjisText, const char* sjisCaption, bool okCancel);

// Switches the input method off so that keys arrive as plain keys.
void CloseIme();

// Current wall-clock time in seconds (virtual in headless runs).
int64_t NowSeconds();
