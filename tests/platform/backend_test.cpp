/*
 * Tests the platform backend: the replay file parser and formatter, the headless message loop's
 * virtual clock and timers, how replayed input and queued answers reach the form, and media
 * players timed on that clock. Form handlers are plain functions, so they record into a Trace
 * reached through gTrace. The HeadlessLoop fixture's SetUp points gTrace at its own Trace and
 * installs the handlers after StartHeadless has reset the form. Each test then runs
 * Platform().Run(*Form1), which stops at the SetMaxTicks limit, when the form closes, or when no
 * timer is left enabled.
 */
#include "platform/backend.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "data/files/sjis.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// ---------------------------------------------------------------------------
// Replay files

TEST(InputFile, ParsesEveryKindAndName) {
    // Covers whole-line and trailing comments, a blank line, a CRLF ending, named keys, NUMn, and
    // both a single digit and numeric codes. The answer at tick 2 comes late in the text but must
    // sort to index 1.
    const char* text =
        "# a replay\n"
        "0 key ENTER\n"
        "3 key space   # trailing comment\n"
        "\n"
        "3 key ESC\r\n"
        "4 key LEFT\n4 key UP\n4 key RIGHT\n4 key DOWN\n"
        "5 key 7\n5 key Z\n5 key NUM3\n5 key 13\n5 key 08\n"
        "9 click 575 383\n"
        "2 answer cancel\n"
        "10 answer OK\n";
    std::vector<InputEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseInputFile(text, &ev, &error)) << error;
    // Comment and blank lines yield no events, so 15 lines of events give 15 entries.
    ASSERT_EQ(ev.size(), 15u);
    // Sorted by tick, stable within a tick.
    EXPECT_EQ(ev[0].tick, 0);
    EXPECT_EQ(ev[0].key, 13);
    EXPECT_EQ(ev[1].kind, InputEvent::Answer);
    EXPECT_FALSE(ev[1].ok);
    // Traced from the text: space 32, ESC 27, LEFT..DOWN 37..40, '7' as the character 55, 'Z' 90,
    // NUM3 as 96+3 = 99, while "13" and "08" are codes 13 and 8.
    const int keys[] = {32, 27, 37, 38, 39, 40, 55, 90, 99, 13, 8};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(ev[2 + i].kind, InputEvent::Key);
        EXPECT_EQ(ev[2 + i].key, keys[i]) << i;
    }
    EXPECT_EQ(ev[13].kind, InputEvent::Click);
    EXPECT_EQ(ev[13].x, 575);
    EXPECT_EQ(ev[13].y, 383);
    EXPECT_TRUE(ev[14].ok);
}

TEST(InputFile, BadLinesNameTheirNumber) {
    struct Case {
        const char* text;
        const char* line;
    } cases[] = {
        {"0 key ENTER\nx key ENTER\n", "line 2"},
        {"1 key\n", "line 1"},
        {"# c\n\n2 key F13\n", "line 3"},
        {"1 key 300\n", "line 1"},
        {"1 click 576 0\n", "line 1"},
        {"1 click 10\n", "line 1"},
        {"1 answer maybe\n", "line 1"},
        {"1 jump\n", "line 1"},
        {"1 close now\n", "line 1"},
        {"1 setting speed 5\n", "line 1"},
        {"1 setting sound 1\n", "line 1"},
        {"1 setting volume 50\n", "line 1"},
        {"1 setting easy\n", "line 1"},
        {"-1 key A\n", "line 1"},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> ev;
        std::string error;
        EXPECT_FALSE(ParseInputFile(c.text, &ev, &error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
    }
}

// Formats each event and parses the joined text back, field by field. Ticks rise with the list,
// and the four settings share tick 303, so the stable sort must keep them in their original order.
TEST(InputFile, FormattedEventsParseBackToThemselves) {
    std::vector<InputEvent> in;
    // Backspace, enter, escape, space, arrows, digits, letters, numpad keys, F1..F12 and 255, each
    // on a tick equal to its code.
    for (int key : {8, 13, 27, 32, 37, 40, 48, 57, 65, 90, 96, 105, 112, 115, 123, 255}) {
        InputEvent e;
        e.tick = key;
        e.key = key;
        in.push_back(e);
    }
    InputEvent click;
    click.tick = 300;
    click.kind = InputEvent::Click;
    click.x = 470;
    click.y = 260;
    in.push_back(click);
    InputEvent answer;
    answer.tick = 301;
    answer.kind = InputEvent::Answer;
    answer.ok = false;
    in.push_back(answer);
    InputEvent close;
    close.tick = 302;
    close.kind = InputEvent::Close;
    in.push_back(close);
    for (auto [which, value] : {std::pair{GameSetting::Speed, 0},
                                {GameSetting::Speed, 4},
                                {GameSetting::Sound, 0},
                                {GameSetting::Easy, 1}}) {
        InputEvent e;
        e.tick = 303;
        e.kind = InputEvent::Setting;
        e.setting = which;
        e.value = value;
        in.push_back(e);
    }
    std::string text;
    for (const InputEvent& e : in) text += FormatInputEvent(e) + "\n";
    std::vector<InputEvent> out;
    std::string error;
    ASSERT_TRUE(ParseInputFile(text, &out, &error)) << error;
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(out[i].tick, in[i].tick);
        EXPECT_EQ(out[i].kind, in[i].kind);
        EXPECT_EQ(out[i].key, in[i].key) << text;
        EXPECT_EQ(out[i].x, in[i].x);
        EXPECT_EQ(out[i].y, in[i].y);
        EXPECT_EQ(out[i].ok, in[i].ok);
        EXPECT_EQ(out[i].setting, in[i].setting);
        EXPECT_EQ(out[i].value, in[i].value) << text;
    }
    // F1 is written by name, sound and easy as off/on, and speed as a bare number.
    EXPECT_NE(text.find("112 key F1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("302 close\n303 setting speed 0\n303 setting speed 4\n303 setting sound off\n"
                        "303 setting easy on\n"),
              std::string::npos)
        << text;
}

// ---------------------------------------------------------------------------
// The headless message loop

struct Trace {
    // Virtual milliseconds at each Timer1 and Timer2 call, and the last key seen before each tick.
    std::vector<int64_t> timer1, timer2;
    std::vector<int> keysAtTick;
    int lastKey = 0;
    std::vector<std::pair<int, int>> moves;
    int clicks = 0;
    // Tick at which to start Timer2, and to change Timer1's interval.
    int64_t startTimer2At = -1, slowDownAt = -1, restartTimer2At = -1;
};
// Plain-function handlers reach the running fixture's Trace only through this pointer.
Trace* gTrace;

// Timer1 is switched off on entry and back on at the end, as a game handler would, so the next
// tick is timed from this one. n is this tick's zero-based index, taken before the push.
void Tick() {
    Trace& t = *gTrace;
    Form1->Timer1.Enabled = false;
    const int64_t n = static_cast<int64_t>(t.timer1.size());
    t.timer1.push_back(Platform().NowMs());
    t.keysAtTick.push_back(t.lastKey);
    // Cleared so that each tick records only the keys that arrived since the tick before.
    t.lastKey = 0;
    if (n == t.startTimer2At) Form1->Timer2.Enabled = true;
    // Turning Timer2 off and on in one handler has to restart its beat rather than be ignored.
    if (n == t.restartTimer2At) {
        Form1->Timer2.Enabled = false;
        Form1->Timer2.Enabled = true;
    }
    if (n == t.slowDownAt) Form1->Timer1.Interval = 95;
    Form1->Timer1.Enabled = true;
}
void Answer() { gTrace->timer2.push_back(Platform().NowMs()); }
void Key(int k) { gTrace->lastKey = k; }
void Move(int x, int y) { gTrace->moves.emplace_back(x, y); }
void Click() { ++gTrace->clicks; }
// Sets the 28 ms interval before the first tick, so tick n falls at 28 * (n + 1) ms.
void Show() { Form1->Timer1.Interval = 28; }

class HeadlessLoop : public ::testing::Test {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        gTrace = &trace;
        Form1->OnShow = Show;
        Form1->OnKeyDown = Key;
        Form1->OnMouseMove = Move;
        Form1->OnClick = Click;
        Form1->Timer1.OnTimer = Tick;
        Form1->Timer2.OnTimer = Answer;
    }
    Trace trace;
};

TEST_F(HeadlessLoop, Timer1TicksOneIntervalAfterTheLastAndFollowsIntervalChanges) {
    // Ticks at 28, 56, 84 and 112 ms. Tick 3 sets 95 ms, so the next ticks fall at 207 and 302.
    trace.slowDownAt = 3;
    Platform().SetMaxTicks(6);
    Platform().Run(*Form1);
    EXPECT_EQ(Platform().Ticks(), 6);
    // Tick 3 switches to 95 ms, so tick 4 is 95 ms after tick 3.
    EXPECT_EQ(trace.timer1, (std::vector<int64_t>{28, 56, 84, 112, 207, 302}));
}

// Timer2 fires every 500 ms. Started at 56 ms it fires at 556. The restart at 868 drops the 1056
// beat, so the next beats are 1368 and 1868, and 70 ticks end at 1960 ms, before 2368.
TEST_F(HeadlessLoop, Timer2BeatsFromWhenItWasSwitchedOn) {
    trace.startTimer2At = 1;     // at 56 ms
    trace.restartTimer2At = 30;  // at 868 ms: off and on again restarts the beat
    Platform().SetMaxTicks(70);
    Platform().Run(*Form1);
    EXPECT_EQ(trace.timer2, (std::vector<int64_t>{556, 1368, 1868}));
}

TEST_F(HeadlessLoop, ReplayedEventsArriveBeforeTheirTick) {
    std::vector<InputEvent> ev;
    std::string error;
    // Events at tick t are delivered before tick t's handler runs, so tick 0 sees ENTER (13), tick
    // 2 sees 'A' (65), and tick 4 sees NUM1 as 96+1 = 97.
    ASSERT_TRUE(ParseInputFile("0 key ENTER\n2 key A\n2 click 440 262\n4 key NUM1\n", &ev, &error));
    Platform().SetInput(ev);
    Platform().SetMaxTicks(5);
    Platform().Run(*Form1);
    EXPECT_EQ(trace.keysAtTick, (std::vector<int>{13, 0, 65, 0, 97}));
    // A replayed click first moves the mouse to its point, then clicks once.
    ASSERT_EQ(trace.moves.size(), 1u);
    EXPECT_EQ(trace.moves[0], std::make_pair(440, 262));
    EXPECT_EQ(trace.clicks, 1);
}

// Closes the form from inside the fourth handler call, at tick index 3.
void CloseAtTick3() {
    Tick();
    if (gTrace->timer1.size() == 4) Form1->Close();
}
// Leaves Timer1 off after the third call. With no enabled timer the loop has nothing more to do
// and returns without SetMaxTicks.
void HaltAtTick2() {
    Tick();
    if (gTrace->timer1.size() == 3) Form1->Timer1.Enabled = false;
}

TEST_F(HeadlessLoop, CloseOrAHaltedGameEndsTheLoop) {
    Form1->Timer1.OnTimer = CloseAtTick3;
    Platform().Run(*Form1);
    EXPECT_EQ(trace.timer1.size(), 4u);

    // Resets the form so that the second run starts from tick 0.
    zqtest::StartHeadless();
    Trace again;
    gTrace = &again;
    Form1->Timer1.OnTimer = HaltAtTick2;
    Form1->Timer1.Interval = 10;
    Platform().Run(*Form1);
    EXPECT_EQ(again.timer1.size(), 3u);
    // Points back at the fixture's Trace before the local `again` goes out of scope.
    gTrace = &trace;
}

int gAnswers[3];
// Timer1 is turned off so that this runs once. The three boxes take the queued cancel and ok, then
// default to OK once the queue is empty. ShowMessage logs a fourth box, and Close ends the loop.
void AskThree() {
    Form1->Timer1.Enabled = false;
    for (int& a : gAnswers) a = MessageBox(SJ("セーブしますか？"), SJ("確認"), true);
    ShowMessage(SJ("アイテム"));
    Form1->Close();
}

TEST_F(HeadlessLoop, MessageBoxTakesQueuedAnswersThenOk) {
    std::vector<InputEvent> ev;
    std::string error;
    // Boxes take the answers in order, whatever their tick: a windowed box
    // that stayed open until tick 7 closes at once here.
    ASSERT_TRUE(ParseInputFile("7 answer cancel\n9 answer ok\n", &ev, &error));
    Platform().SetInput(ev);
    Form1->Timer1.OnTimer = AskThree;
    Platform().Run(*Form1);
    EXPECT_EQ(gAnswers[0], IDCANCEL);
    EXPECT_EQ(gAnswers[1], IDOK);
    EXPECT_EQ(gAnswers[2], IDOK);
    // The log keeps each box's text as UTF-8, in the order shown.
    ASSERT_EQ(PlatformLog().messageBoxes.size(), 4u);
    EXPECT_EQ(PlatformLog().messageBoxes[0], "セーブしますか？");
    EXPECT_EQ(PlatformLog().messageBoxes[3], "アイテム");
}

// Five 500 ms ticks give 2500 ms of virtual time, which moves NowSeconds by two whole seconds.
TEST_F(HeadlessLoop, WallClockFollowsVirtualTime) {
    const int64_t start = NowSeconds();
    Form1->Timer1.Interval = 500;
    Form1->OnShow = nullptr;
    Platform().SetMaxTicks(5);
    Platform().Run(*Form1);
    EXPECT_EQ(Platform().NowMs(), 2500);
    EXPECT_EQ(NowSeconds(), start + 2);
}

// ---------------------------------------------------------------------------
// Media players on the virtual clock

// A mono 16-bit wave of the given length, all silence.
void WriteWave(const std::string& path, int ms) {
    // 22050 samples a second at 2 bytes each, so 500 ms is 22050 * 2 * 500 / 1000 = 22050 bytes of
    // data.
    const uint32_t rate = 22050, bytes = rate * 2 * ms / 1000;
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    // The RIFF size counts everything after this field: the 36 bytes from "WAVE" up to the data
    // size, plus the samples.
    u32(36 + bytes);
    f.write("WAVEfmt ", 8);
    u32(16);
    // Fields in order: PCM format 1, one channel, sample rate, byte rate, block align of 2 bytes,
    // and 16 bits per sample.
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(bytes);
    std::vector<char> silence(bytes, 0);
    f.write(silence.data(), bytes);
}

std::vector<TMPMode> gModes;
TMediaPlayer* gPlayer;
// The first call starts playback, and every call appends the player's mode at that tick.
void PollMode() {
    if (gModes.empty()) gPlayer->Play();
    gModes.push_back(gPlayer->Mode());
}

// The parameter selects MPlay1 (0) or MPlay2 (1).
class MediaTest : public HeadlessLoop, public ::testing::WithParamInterface<int> {};

TEST_P(MediaTest, ModeStopsAfterTheSoundsLength) {
    const std::string dir = ::testing::TempDir();
    // A file of this process's own: ctest runs both players side by side.
    const std::string file = "half_" + std::to_string(getpid()) + ".wav";
    WriteWave(dir + "/" + file, 500);
    TMediaPlayer& player = GetParam() == 0 ? Form1->MPlay1 : Form1->MPlay2;
    EXPECT_EQ(player.Mode(), TMPMode::NotReady);
    // The game writes Windows separators.
    std::string name = dir + "\\" + file;
    player.FileName = name;
    ASSERT_TRUE(player.Open());
    EXPECT_EQ(player.Mode(), TMPMode::Stopped);
    gModes.clear();
    gPlayer = &player;
    Form1->OnShow = nullptr;
    // With OnShow cleared, ticks fall at 100, 200 ... 800 ms.
    Form1->Timer1.Interval = 100;
    Form1->Timer1.OnTimer = PollMode;
    Platform().SetMaxTicks(8);
    Platform().Run(*Form1);
    // Played at 100 ms, so it ends at 600 ms, the sixth tick.
    const std::vector<TMPMode> want = {TMPMode::Playing, TMPMode::Playing, TMPMode::Playing,
                                       TMPMode::Playing, TMPMode::Playing, TMPMode::Stopped,
                                       TMPMode::Stopped, TMPMode::Stopped};
    EXPECT_EQ(gModes, want);
    // Played again at its end it starts from the beginning: a whole 500 ms.
    EXPECT_TRUE(player.Play());
    EXPECT_EQ(player.Mode(), TMPMode::Playing);
    // A non-empty gModes keeps PollMode from calling Play again. This Play was made at 800 ms, so
    // the sound ends at 1300.
    gModes.assign(1, TMPMode::Playing);  // no second Play from the handler
    Platform().SetMaxTicks(Platform().Ticks() + 4);
    Platform().Run(*Form1);
    EXPECT_EQ(gModes.back(), TMPMode::Playing);  // at 1200 ms
    Platform().SetMaxTicks(Platform().Ticks() + 1);
    Platform().Run(*Form1);
    EXPECT_EQ(gModes.back(), TMPMode::Stopped);  // at 1300 ms
    EXPECT_TRUE(player.Stop());
    EXPECT_EQ(player.Mode(), TMPMode::Stopped);
    EXPECT_TRUE(player.Close());
    EXPECT_EQ(player.Mode(), TMPMode::NotReady);
    // Once closed, the player refuses to play.
    EXPECT_FALSE(player.Play());
    const auto& log = PlatformLog().mediaLog;
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].substr(0, 5), "open ");
    EXPECT_NE(log[0].find(file), std::string::npos);
    EXPECT_EQ(log[0].find('\\'), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothPlayers, MediaTest, ::testing::Values(0, 1));

// A missing file makes every call return false and leaves the mode at NotReady. The failed open is
// logged with its backslashes turned into slashes.
TEST_F(HeadlessLoop, MissingMediaFailsQuietlyAndIsLogged) {
    Form1->MPlay1.FileName = "nowhere\\SE\\x.wav";
    EXPECT_FALSE(Form1->MPlay1.Open());
    EXPECT_FALSE(Form1->MPlay1.Play());
    EXPECT_FALSE(Form1->MPlay1.Stop());
    EXPECT_FALSE(Form1->MPlay1.Close());
    EXPECT_EQ(Form1->MPlay1.Mode(), TMPMode::NotReady);
    ASSERT_FALSE(PlatformLog().mediaLog.empty());
    EXPECT_EQ(PlatformLog().mediaLog[0], "open-failed nowhere/SE/x.wav");
}

}  // namespace
