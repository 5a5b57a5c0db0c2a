/*
 * Builds the game's single form and passes modal boxes, input-method and clock calls to the
 * platform backend once it is ready, falling back to a log or the system clock before that.
 * CreateForm1 sizes every picture store and binds the labels to the label fonts, so it must run
 * after the fonts exist. TimerSwitch stamps the platform clock on each switch from off to on.
 */
#include "platform/form.h"

#include <ctime>

#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/font.h"
#include "platform/platform_internal.h"

TForm1* Form1 = nullptr;

TimerSwitch& TimerSwitch::operator=(bool on) {
    // Switching on an already running timer keeps its beat, as the game's
    // timers do.
    if (on && !on_) since_ = zq_platform::ClockMs();
    on_ = on;
    return *this;
}

void TImage::SetSize(int w, int h) {
    Picture.Resize(w, h, 0);
    // Read back from the picture, so the control always matches the size Resize set.
    Width = Picture.width;
    Height = Picture.height;
}

void TForm1::Close() { closed = true; }

void CreateForm1() {
    // Replacing the form invalidates every pointer into the old one, such as its pictures and
    // canvases.
    delete Form1;
    Form1 = new TForm1;
    TForm1& f = *Form1;
    f.Image4.SetSize(576, 384);
    f.Image4.Visible = true;  // the screen is the one visible control
    f.Image3.SetSize(32, 32);
    f.Image3.Transparent = true;
    f.Image3.Left = 192;  // over the hero's cell of the map view
    f.Image3.Top = 128;
    f.Image62.SetSize(576, 384);
    for (TImage* i : {&f.Image100, &f.Image101, &f.Image102}) i->SetSize(1024, 1024);
    f.Image2.SetSize(256, 256);
    f.Image1.SetSize(256, 256);
    for (TImage* i : {&f.Image50, &f.Image51, &f.Image52}) {
        i->SetSize(32, 32);
        i->Transparent = true;
    }
    f.Image99.SetSize(96, 16);
    f.Image5.SetSize(256, 256);
    f.Image66.SetSize(260, 280);
    // Label50 gets the same Font object as Label1.
    f.Label1.font = LabelFont(1);
    f.Label2.font = LabelFont(2);
    f.Label3.font = LabelFont(3);
    f.Label4.font = LabelFont(4);
    f.Label5.font = LabelFont(5);
    f.Label50.font = LabelFont(50);
    // The form's design values; the start sequence replaces Timer1's interval.
    f.Timer1.Interval = 15;
    f.Timer1.Enabled = true;
    f.Timer2.Interval = 500;
    f.Timer2.Enabled = false;
    f.MPlay1.channel = 0;
    f.MPlay2.channel = 1;
}

void ShowMessage(const char* sjis) { MessageBox(sjis, "", false); }

int MessageBox(const char* sjisText, const char* sjisCaption, bool okCancel) {
    const std::string text = sjisText ? sjisText : "";
    // Before the platform is ready no box is shown: the text is logged as UTF-8 and the call
    // answers IDOK, as if confirmed.
    if (!zq_platform::PlatformReady()) {
        PlatformLog().messageBoxes.push_back(SjisToUtf8(text));
        return IDOK;
    }
    return Platform().MessageBox(text, sjisCaption ? sjisCaption : "", okCancel);
}

void CloseIme() {
    if (zq_platform::PlatformReady()) Platform().CloseIme();
}

int64_t NowSeconds() {
    // Headless runs answer with their virtual clock here.
    if (zq_platform::PlatformReady()) return Platform().WallSeconds();
    return static_cast<int64_t>(std::time(nullptr));
}
