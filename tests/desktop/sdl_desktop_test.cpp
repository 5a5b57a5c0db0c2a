// The windowed backend's desktop keys, controllers and background pause,
// under SDL's dummy video driver with events pushed as a window system or a
// controller would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <vector>

#include "app/desktop/config.h"
#include "platform/backend.h"
#include "platform/desktop_settings.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// Builds a key press as a window system would send it, with the scancode taken from the key so
// both fields agree.
void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Only the button and direction are set; the controller id stays 0.
void PushButton(SDL_GameControllerButton b, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(b);
    SDL_PushEvent(&e);
}

// value is cast to Sint16, so callers keep it within -32768 to 32767.
void PushAxis(SDL_GameControllerAxis a, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(value);
    SDL_PushEvent(&e);
}

void PushFocus(bool gained) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

// Globals, since the form's callbacks are plain function pointers; Start points them at the
// fixture's vectors.
std::vector<int>* gKeys;
std::vector<Uint64>* gTickTimes;
void (*gScript)(int tick);
void Key(int k) { gKeys->push_back(k); }
// The timer is off while the script runs and turned back on only if the form is still open, so a
// Close from the script ends the ticks. Each tick's start time is recorded, and the script gets
// its index, 0 first.
void Tick() {
    Form1->Timer1.Enabled = false;
    gTickTimes->push_back(SDL_GetTicks64());
    gScript(static_cast<int>(gTickTimes->size()) - 1);
    if (!Form1->closed) Form1->Timer1.Enabled = true;
}

class SdlDesktopTest : public ::testing::Test {
 protected:
    void Start(DesktopPlatformSettings s) {
        shots_ = ::testing::TempDir() + "zq_desktop_shots_" + std::to_string(::getpid()) + "/";
        std::error_code ec;
        std::filesystem::remove_all(shots_, ec);
        ASSERT_FALSE(ec) << shots_ << ": " << ec.message();
        // screenshotDir lies inside the folder just removed, so a screenshot must create it.
        s.screenshotDir = shots_ + "new/";
        SetDesktopPlatformSettings(s);
        // The dummy video driver lets a window open with no display.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        PlatformOptions opt;
        opt.scale = 1;
        std::string error;
        ASSERT_TRUE(InitPlatform(opt, &error)) << error;
        CreateForm1();
        gKeys = &keys_;
        gTickTimes = &times_;
        Form1->OnKeyDown = Key;
        Form1->Timer1.Interval = 5;
        Form1->Timer1.OnTimer = Tick;
    }
    void TearDown() override {
        // Clears the desktop settings for later tests, then calls zqtest::StartHeadless.
        SetDesktopPlatformSettings({});
        zqtest::StartHeadless();
    }
    std::vector<int> keys_;
    std::vector<Uint64> times_;
    std::string shots_;
};

// Everything is pushed at tick 0 and handled before tick 1 closes the form.
void PadAndWindowKeys(int tick) {
    if (tick == 0) {
        PushButton(SDL_CONTROLLER_BUTTON_A);
        PushButton(SDL_CONTROLLER_BUTTON_A, false);  // a release is no key
        PushButton(SDL_CONTROLLER_BUTTON_B);
        PushButton(SDL_CONTROLLER_BUTTON_X);
        PushButton(SDL_CONTROLLER_BUTTON_Y);
        PushButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        PushButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        PushButton(SDL_CONTROLLER_BUTTON_DPAD_UP);
        PushButton(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
        PushButton(SDL_CONTROLLER_BUTTON_GUIDE);  // mapped to nothing
        // The left stick: drift is nothing, a push is one arrow however
        // far it goes on, the stronger axis wins, and back to the middle
        // lets the next push count again.
        PushAxis(SDL_CONTROLLER_AXIS_LEFTX, -8000);
        // The -8000 above is drift. -20000 gives one left arrow, 37, and -32000 gives no more. Y
        // at 32767 then outweighs X at -32000 and gives 40; the two zeros return the stick to the
        // middle.
        PushAxis(SDL_CONTROLLER_AXIS_LEFTX, -20000);
        PushAxis(SDL_CONTROLLER_AXIS_LEFTX, -32000);
        PushAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
        PushAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
        PushAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
        // Window keys never reach the game; remapped keys give their own.
        PushKey(SDLK_F4);
        PushKey(SDLK_F4);
        PushKey(SDLK_F5);
        PushKey(SDLK_F12);
        PushKey(SDLK_RETURN, KMOD_LALT);
        PushKey(SDLK_w);
        PushKey(SDLK_ESCAPE);  // switched off in this config
        PushKey(SDLK_F3);      // not a window key: the game sees it as before
    }
    if (tick == 1) Form1->Close();
}

TEST_F(SdlDesktopTest, ControllerAndRemappedKeysReachTheGameAndWindowKeysDoNot) {
    DesktopPlatformSettings s;
    s.buttons = {
        {"a", 13},   {"b", 27}, {"x", '1'}, {"y", '2'}, {"leftshoulder", '3'}, {"rightshoulder", '4'},
        {"dpup", 38}};
    s.keys = {{"W", 38}, {"Escape", 0}};
    Start(s);
    gScript = PadAndWindowKeys;
    Platform().Run(*Form1);
    // Expected: the seven pressed buttons, 37 and 40 from the stick, 38 from W and 114 from F3.
    // The releases, GUIDE, Escape, F4, F5, F12 and Alt+Return give nothing.
    EXPECT_EQ(keys_, (std::vector<int>{13, 27, '1', '2', '3', '4', 38, 37, 40, 38, 114}));
    // F12 made its folder and wrote one picture.
    ASSERT_TRUE(std::filesystem::is_directory(shots_ + "new/"));
    int pictures = 0;
    // Counts files named zentoquest-, eight digits, a dash, six digits, then .png.
    for (const auto& f : std::filesystem::directory_iterator(shots_ + "new/"))
        pictures +=
            std::regex_match(f.path().filename().string(), std::regex(R"(zentoquest-\d{8}-\d{6}\.png)"));
    EXPECT_EQ(pictures, 1);
}

SDL_Joystick* gPad;
void PlugInAPad(int tick) {
    if (tick == 0) {
        // Attaches a virtual controller with every standard axis and button and no hats, after the
        // game is already running.
        const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                    SDL_CONTROLLER_BUTTON_MAX, 0);
        gPad = SDL_JoystickOpen(index);
    }
    // The press gives 13 under the default mapping; its release at tick 4 gives nothing.
    if (tick == 2) SDL_JoystickSetVirtualButton(gPad, SDL_CONTROLLER_BUTTON_A, 1);
    if (tick == 4) {
        SDL_JoystickSetVirtualButton(gPad, SDL_CONTROLLER_BUTTON_A, 0);
        SDL_JoystickSetVirtualButton(gPad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    }
    // The left stick pushed fully up gives 38.
    if (tick == 6) SDL_JoystickSetVirtualAxis(gPad, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    if (tick == 8) {
        SDL_JoystickClose(gPad);
        // Detaches by device index 0, the only virtual pad attached here.
        SDL_JoystickDetachVirtual(0);
    }
    if (tick == 10) Form1->Close();
}

TEST_F(SdlDesktopTest, AControllerPluggedInWhileTheGameRunsWorksWithTheDefaultMapping) {
    DesktopPlatformSettings s;
    s.buttons = DefaultButtons();
    // The dummy window never has the focus, and SDL drops a pad's events
    // for windows without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    Start(s);
    gScript = PlugInAPad;
    Platform().Run(*Form1);
    // The hint is reset so later tests run without it.
    SDL_ResetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
    // A, right shoulder and the stick push up, in the order they happened.
    EXPECT_EQ(keys_, (std::vector<int>{13, '4', 38}));
}

// Returning 0 makes this SDL timer fire only once.
Uint32 RegainFocus(Uint32, void*) {
    PushFocus(true);
    return 0;
}

void LoseFocusAtTick1(int tick) {
    if (tick == 1) {
        PushFocus(false);
        // The focus comes back 300 ms later from SDL's timer, while the game stands still.
        SDL_AddTimer(300, RegainFocus, nullptr);
    }
    if (tick == 3) Form1->Close();
}

TEST_F(SdlDesktopTest, TheGameStandsStillWhileTheWindowIsInTheBackground) {
    DesktopPlatformSettings s;
    s.pauseUnfocused = true;
    Start(s);
    gScript = LoseFocusAtTick1;
    Platform().Run(*Form1);
    // Ticks 0 to 3, closing at 3.
    ASSERT_EQ(times_.size(), 4u);
    // No tick ran while the window was away; the game clock did not move.
    EXPECT_GE(times_[2] - times_[1], 290u);
    // Four ticks of 5 ms each make 20 ms of game time; none was counted while the window was away.
    EXPECT_EQ(Platform().NowMs(), 20);
}

TEST_F(SdlDesktopTest, WithoutTheOptionTheGameGoesOnInTheBackground) {
    Start({});
    gScript = [](int tick) {
        if (tick == 1) PushFocus(false);
        if (tick == 20) Form1->Close();
    };
    Platform().Run(*Form1);
    // Ticks 0 through 20 all ran despite the focus loss at tick 1.
    EXPECT_EQ(times_.size(), 21u);
}

void PushWindowClose() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

// The one window the backend has open.
SDL_Window* TheWindow() {
    // Window ids are tried from 1 up to 9999, and the first window found is returned.
    for (Uint32 id = 1; id < 10000; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

bool Fullscreen() {
    // Comparing with the whole mask requires every bit of SDL_WINDOW_FULLSCREEN_DESKTOP to be set.
    return (SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

int gCloseQueries;
bool gAllowClose;
// Counts each time the backend asks whether to close, and answers with gAllowClose.
bool CloseQuery() {
    ++gCloseQueries;
    return gAllowClose;
}
std::vector<bool> gFullscreen;

void AltF4ThenF4ThenTheCloseButton(int tick) {
    if (tick == 0) {
        // Alt+F4 from both Alt keys asks the game twice, and both requests are refused.
        PushKey(SDLK_F4, KMOD_LALT);
        PushKey(SDLK_F4, KMOD_RALT);
    }
    if (tick == 1) {
        // Fullscreen is recorded at tick 1, after the Alt+F4 presses, and at tick 2, after a plain
        // F4.
        gFullscreen.push_back(Fullscreen());
        PushKey(SDLK_F4);
    }
    if (tick == 2) {
        gFullscreen.push_back(Fullscreen());
        gAllowClose = true;
        // The close button asks a third time and is allowed, so the form closes before tick 3.
        PushWindowClose();
    }
    if (tick == 10) Form1->Close();  // the close button did not close it
}

TEST_F(SdlDesktopTest, AltF4AndTheCloseButtonAskTheGameAndAltF4IsNeverFullscreen) {
    Start({});
    gCloseQueries = 0;
    gAllowClose = false;
    gFullscreen.clear();
    Form1->OnCloseQuery = CloseQuery;
    gScript = AltF4ThenF4ThenTheCloseButton;
    Platform().Run(*Form1);
    EXPECT_EQ(gFullscreen, (std::vector<bool>{false, true}));
    // Two refused Alt+F4 requests and the close button's allowed one.
    EXPECT_EQ(gCloseQueries, 3);
    EXPECT_EQ(times_.size(), 3u);  // closed by the close button's query at once
    EXPECT_TRUE(keys_.empty());
}

Uint32 PressEscape(Uint32, void*) {
    PushKey(SDLK_ESCAPE);
    return 0;
}

TEST_F(SdlDesktopTest, TheGameStandsStillWhileTheHelpIsOpen) {
    Start({});
    gScript = [](int tick) {
        if (tick == 1) {
            PushKey(SDLK_F1);
            // F1 opens the help, and Escape is pressed 300 ms later from a timer.
            SDL_AddTimer(300, PressEscape, nullptr);
        }
        if (tick == 3) Form1->Close();
    };
    Platform().Run(*Form1);
    ASSERT_EQ(times_.size(), 4u);
    EXPECT_GE(times_[2] - times_[1], 290u);
    // As with the background pause, the game clock counts only the four 5 ms ticks.
    EXPECT_EQ(Platform().NowMs(), 20);
    EXPECT_TRUE(keys_.empty());  // F1 and the Escape that closed the help were the help's
}

std::vector<std::pair<GameSetting, int>> gSettings;
std::vector<std::pair<std::string, std::string>> gRemembered;

// F2 opens the overlay, and the arrows move through it as the script's own notes show.
TEST_F(SdlDesktopTest, TheSettingsOverlayChangesTheGameAndRemembersTheWindowsSettings) {
    DesktopPlatformSettings s;
    s.musicVolume = 100;
    s.remember = [](const std::string& name, const std::string& value) {
        gRemembered.emplace_back(name, value);
    };
    Start(s);
    gSettings.clear();
    gRemembered.clear();
    // The game reports default settings, so speed starts at 0; music volume starts at 100 from s.
    Form1->OnGetSettings = [] { return GameSettings{}; };
    Form1->OnSetSetting = [](GameSetting which, int value) { gSettings.emplace_back(which, value); };
    gScript = [](int tick) {
        if (tick == 1) {
            PushKey(SDLK_F2);
            PushKey(SDLK_RIGHT);  // speed 0 -> 1
            for (int i = 0; i < 3; ++i) PushKey(SDLK_DOWN);
            PushKey(SDLK_LEFT);  // music volume 100 -> 90
            for (int i = 0; i < 2; ++i) PushKey(SDLK_DOWN);
            PushKey(SDLK_RETURN);  // fullscreen on
            PushKey(SDLK_ESCAPE);
        }
        if (tick == 3) Form1->Close();
    };
    Platform().Run(*Form1);
    // Speed goes to the game, while music volume and fullscreen are window settings passed to
    // remember as a name and a text value.
    EXPECT_EQ(gSettings, (std::vector<std::pair<GameSetting, int>>{{GameSetting::Speed, 1}}));
    EXPECT_EQ(gRemembered, (std::vector<std::pair<std::string, std::string>>{{"music_volume", "90"},
                                                                             {"fullscreen", "1"}}));
    EXPECT_TRUE(Fullscreen());
    EXPECT_TRUE(keys_.empty());
}

}  // namespace
