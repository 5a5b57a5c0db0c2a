// The windowed backend under SDL's dummy video driver: events are pushed
// into SDL's queue as the window system would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

void PushKey(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = KMOD_NONE, bool repeat = false, bool up = false) {
    SDL_Event e{};
    e.type = up ? SDL_KEYUP : SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}

void PushClick(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

struct Seen {
    std::vector<int> keys;
    std::vector<int> answers;
    int ticks = 0, ticksInBox = 0, clicks = 0;
    bool inBox = false;
};
Seen* gSeen;
void (*gScript)(int tick);

void Key(int k) { gSeen->keys.push_back(k); }
void Tick() {
    Form1->Timer1.Enabled = false;
    const int n = gSeen->ticks++;
    if (gSeen->inBox) ++gSeen->ticksInBox;
    gScript(n);
    if (!Form1->closed) Form1->Timer1.Enabled = true;
}

class SdlBackendTest : public ::testing::Test {
 protected:
    void SetUp() override {
        // The headless platform of the other tests stays loaded until this
        // one replaces it; TearDown puts it back.
        // One file per process: ctest runs the tests of this suite side by side.
        record = ::testing::TempDir() + "/sdl_record_" + std::to_string(getpid()) + ".txt";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // unless the environment names a real one
        PlatformOptions opt;
        opt.scale = 1;
        opt.recordFile = record;
        std::string error;
        ASSERT_TRUE(InitPlatform(opt, &error)) << error;
        CreateForm1();
        gSeen = &seen;
        Form1->OnKeyDown = Key;
        Form1->Timer1.Interval = 5;
        Form1->Timer1.OnTimer = Tick;
        PlatformLog() = PlatformRecord{};
    }
    void TearDown() override { zqtest::StartHeadless(); }

    std::string Recorded() {
        ShutdownPlatform();  // closes the record file
        std::ifstream f(record);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }

    Seen seen;
    std::string record;
};

void KeysThenClose(int tick) {
    if (tick == 0) {
        // Letters give their capitals whatever the shift state; the keypad
        // gives its own codes; Alt+Enter only switches the screen mode.
        PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
        PushKey(SDLK_z, SDL_SCANCODE_Z);
        PushKey(SDLK_1, SDL_SCANCODE_1);
        PushKey(SDLK_KP_4, SDL_SCANCODE_KP_4);
        PushKey(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER);
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
        PushKey(SDLK_SPACE, SDL_SCANCODE_SPACE);
        PushKey(SDLK_LEFT, SDL_SCANCODE_LEFT);
        PushKey(SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, true);  // auto-repeat is a key too
        PushKey(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT);               // no code of the game's
    }
    if (tick == 1) Form1->Close();
}

TEST_F(SdlBackendTest, KeysArriveAsVirtualKeyCodesAndAreRecorded) {
    gScript = KeysThenClose;
    Platform().Run(*Form1);
    EXPECT_EQ(seen.keys, (std::vector<int>{65, 90, 49, 100, 13, 13, 27, 32, 37, 40}));
    EXPECT_EQ(Recorded(),
              "1 key A\n1 key Z\n1 key 1\n1 key NUM4\n1 key ENTER\n1 key ENTER\n1 key ESC\n1 key SPACE\n"
              "1 key LEFT\n1 key DOWN\n");
}

void BoxInTick(int tick) {
    if (tick == 0) {
        PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT);
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
        gSeen->answers.push_back(MessageBox(SJ("セーブしますか？"), "", true));
        // The Enter that closed the box is still held down: its repeats are
        // not the game's, but the next press is.
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, true);
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, false, true);
        PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
    }
    if (tick == 1) Form1->Close();
}

TEST_F(SdlBackendTest, BoxInsideATickTakesArrowsAndEnterThenKeysGoBackToTheGame) {
    gScript = BoxInTick;
    Platform().Run(*Form1);
    EXPECT_EQ(seen.answers, (std::vector<int>{IDCANCEL}));
    EXPECT_EQ(seen.keys, (std::vector<int>{13}));
    ASSERT_EQ(PlatformLog().messageBoxes.size(), 1u);
    EXPECT_EQ(PlatformLog().messageBoxes[0], "セーブしますか？");
    EXPECT_EQ(Recorded(), "0 answer cancel\n1 key ENTER\n");
}

void ShowItem() {
    ++gSeen->clicks;
    gSeen->inBox = true;
    ShowMessage(SJ("やくそう"));
    gSeen->inBox = false;
}
void CloseBoxAtTick3(int tick) {
    if (tick == 0) PushClick(440, 262);
    if (tick == 3) PushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    if (tick == 5) Form1->Close();
}

TEST_F(SdlBackendTest, TicksKeepRunningWhileAClickOpenedBoxIsShown) {
    gScript = CloseBoxAtTick3;
    Form1->OnClick = ShowItem;
    Platform().Run(*Form1);
    EXPECT_EQ(seen.clicks, 1);
    // Ticks 1, 2 and 3 ran under the box; Escape closed it.
    EXPECT_EQ(seen.ticksInBox, 3);
    EXPECT_EQ(seen.ticks, 6);
    EXPECT_TRUE(seen.keys.empty());
    EXPECT_EQ(Recorded(), "1 click 440 262\n4 answer ok\n");
}

std::vector<std::pair<int64_t, int>> gBeats;  // game clock and tick count at each Timer2 event
void Beat() { gBeats.emplace_back(Platform().NowMs(), gSeen->ticks); }
void StartClockThenClose(int tick) {
    if (tick == 0) Form1->Timer2.Enabled = true;
    if (tick == 12) Form1->Close();
}

TEST_F(SdlBackendTest, GameClockStepsByTheTickIntervalAsHeadless) {
    gScript = StartClockThenClose;
    gBeats.clear();
    Form1->Timer2.Interval = 20;
    Form1->Timer2.OnTimer = Beat;
    Platform().Run(*Form1);
    // Tick n runs at 5 * (n + 1) ms of game time whatever the real time was;
    // Timer2, started in tick 0, beats every 20 ms of it, after the tick of
    // the same time (as headless) and before the next. Tick 12 closes.
    const std::vector<std::pair<int64_t, int>> want = {{25, 5}, {45, 9}};
    EXPECT_EQ(gBeats, want);
    EXPECT_EQ(Platform().NowMs(), 65);
}

}  // namespace
