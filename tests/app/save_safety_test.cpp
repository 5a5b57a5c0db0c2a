// Saving that never lies and never clobbers: a save the disk refuses shows
// the failure and leaves the slots as the file holds them, and a second game
// on the same save folder does not start while the first keeps its slots.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/os/save_lock.h"
#include "support/game_driver.h"
#include "support/headless.h"
#include "support/process.h"
#include "support/recorded_keys.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
    std::vector<uint8_t> b = ReadBytes(path);
    return {b.begin(), b.end()};
}

// Title to the opening of a new game in the normal quiz mode.
void NewGame(zqtest::RecordedKeys* keys) {
    ASSERT_TRUE(keys->Press(VK_SPACE));
    ASSERT_TRUE(keys->Press(VK_RETURN));
    ASSERT_TRUE(keys->Press(VK_DOWN));
    ASSERT_TRUE(keys->Press(VK_RETURN));
    ASSERT_TRUE(keys->Press(VK_SPACE));  // the opening's wait
}

// The field menu's "セーブする" and the slot; stops on the save screen's
// last step, the message shown.
void OpenSaveScreenAndSave(zqtest::GameDriver* game, zqtest::RecordedKeys* keys, int slot) {
    ASSERT_TRUE(game->RunUntilScene(SCENE_FIELD));
    ASSERT_TRUE(keys->Press(VK_ESCAPE));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(keys->Press(VK_DOWN));
    ASSERT_TRUE(keys->Press(VK_RETURN));
    for (int i = 0; i < slot; ++i) ASSERT_TRUE(keys->Press(VK_DOWN));
    ASSERT_TRUE(keys->Press(VK_RETURN));
    ASSERT_EQ(G.subStep, 402);
}

// Whether the message window's line at (12, 305) shows exactly this text.
bool MessageLineShows(const char* utf8) {
    TImage ref;
    ref.SetSize(576, 384);
    TCanvas& c = ref.Canvas;
    c.SetFont(Form1->Label1);
    c.fontColor = clWhite;
    c.brushColor = clBlack;
    c.TextOut(12, 305, Utf8ToSjis(utf8).c_str());
    const Picture& screen = Form1->Image4.Picture;
    for (int y = 305; y < 321; ++y)
        for (int x = 12; x < 408; ++x)
            if (screen.Get(x, y) != ref.Picture.Get(x, y)) return false;
    return true;
}

int FailureBoxes() {
    int n = 0;
    for (const std::string& text : PlatformLog().messageBoxes)
        n += text == "セーブファイルに書き込めませんでした。";
    return n;
}

// The disk refusing a save. chmod cannot show it when the tests run as root
// (root writes into a read-only folder all the same), so a folder stands
// where the save's temporary file has to be written: opening it for writing
// fails for every user, as a read-only folder does, and a file inside keeps
// the folder from being removed as a leftover.
void BlockSaving(const std::string& dir) {
    fs::create_directory(dir + "KTSAVE.BIN.tmp");
    std::ofstream(dir + "KTSAVE.BIN.tmp/in-the-way") << "x";
}

TEST(SaveSafety, AFailedSaveShowsOnlyTheFailureAndKeepsTheSlotsOfTheFile) {
    const std::string dir = zqtest::CopyExampleData();
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(dir)) << game.error();
    zqtest::RecordedKeys keys(&game);
    ASSERT_NO_FATAL_FAILURE(NewGame(&keys));
    ASSERT_NO_FATAL_FAILURE(OpenSaveScreenAndSave(&game, &keys, 0));
    EXPECT_TRUE(MessageLineShows("ＤＡＴＡ－１にセーブしました！　　▼"));
    ASSERT_TRUE(keys.Press(VK_RETURN));
    const std::vector<uint8_t> saved = ReadBytes(dir + "KTSAVE.BIN");
    ASSERT_EQ(saved.size(), 2048u);
    ASSERT_NE(saved[0], 0) << "slot 1 holds the game";

    BlockSaving(dir);
    ASSERT_TRUE(keys.Press(VK_LEFT));  // somewhere else, so a stored slot would differ
    struct Case {
        int slot;
        const char* text;
    } cases[] = {
        {1, "ＤＡＴＡ－２にセーブできませんでした！　▼"},  // an empty slot stays empty
        {0, "ＤＡＴＡ－１にセーブできませんでした！　▼"},  // a used one keeps the old game
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(OpenSaveScreenAndSave(&game, &keys, c.slot));
        EXPECT_TRUE(MessageLineShows(c.text)) << c.slot;
        EXPECT_FALSE(MessageLineShows(c.slot == 0 ? "ＤＡＴＡ－１にセーブしました！　　▼"
                                                  : "ＤＡＴＡ－２にセーブしました！　　▼"));
        EXPECT_EQ(std::memcmp(G.saveSlots, saved.data(), sizeof G.saveSlots), 0)
            << "the slots in memory are those of the file";
        EXPECT_EQ(ReadBytes(dir + "KTSAVE.BIN"), saved);
        ASSERT_TRUE(keys.Press(VK_RETURN));
        EXPECT_EQ(G.scene, SCENE_FIELD);
    }
    EXPECT_EQ(FailureBoxes(), 1) << "the box comes once a run; the message window every time";
    ASSERT_TRUE(zqtest::Screenshot(dir + "save_failed.png"));  // to look at, beside the test's save

    // The next start reads the last good save.
    fs::remove_all(dir + "KTSAVE.BIN.tmp");
    ASSERT_TRUE(game.Start(dir)) << game.error();
    EXPECT_EQ(std::memcmp(G.saveSlots, saved.data(), sizeof G.saveSlots), 0);
}

// The real program, headless, with its own save folder.
struct Outcome {
    int code = -1;
    std::string err;
};

std::vector<std::string> GameArgs(const std::string& data, const std::string& save,
                                  const std::string& extra) {
    std::vector<std::string> args = zqtest::HeadlessGame(data, save);
    std::string word;
    for (char ch : extra + " ") {
        if (ch != ' ') {
            word += ch;
        } else if (!word.empty()) {
            args.push_back(word);
            word.clear();
        }
    }
    return args;
}

Outcome RunToEnd(const std::vector<std::string>& args, const std::string& errFile) {
    Outcome r;
    r.code = zqtest::Run(args, zqtest::kNoOutput, errFile);
    r.err = ReadText(errFile);
    return r;
}

TEST(SaveSafety, ASecondGameOnTheSameSaveFolderDoesNotStartAndTheFirstKeepsItsSlots) {
    const std::string data = zqtest::CopyExampleData();
    const std::string save = data + "save/";
    fs::create_directory(save);

    // Replays that save into slot 1 and into slot 3, made by playing them here.
    std::string replays[2];
    for (int k = 0; k < 2; ++k) {
        zqtest::GameDriver game;
        ASSERT_TRUE(game.Start(data)) << game.error();
        zqtest::RecordedKeys keys(&game);
        ASSERT_NO_FATAL_FAILURE(NewGame(&keys));
        ASSERT_NO_FATAL_FAILURE(OpenSaveScreenAndSave(&game, &keys, k == 0 ? 0 : 2));
        ASSERT_TRUE(keys.Press(VK_RETURN));
        std::ofstream(data + "save" + std::to_string(k) + ".txt") << keys.replay();
        replays[k] = data + "save" + std::to_string(k) + ".txt";
    }

    // The first game saves and then plays on for as long as it is left
    // running, until it is ended from outside.
    // However the test ends, the first game does not outlive it.
    zqtest::Process first;
    ASSERT_TRUE(first.Start(GameArgs(data, save, "--input " + replays[0] + " --ticks 100000000000"),
                            zqtest::kNoOutput, data + "first.err"));
    std::vector<uint8_t> firstSave;
    for (int i = 0; i < 600 && (firstSave.size() != 2048 || firstSave[0] == 0); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        firstSave = ReadBytes(save + "KTSAVE.BIN");
    }
    ASSERT_EQ(firstSave.size(), 2048u);
    ASSERT_NE(firstSave[0], 0) << "the first game saved into slot 1";
    SaveLock probe;
    std::string detail;
    ASSERT_EQ(TryLockSaveFolder(save, &probe, &detail), SaveLockResult::InUse) << "the first game still runs";

    // A second game and the settings command are both turned away.
    const Outcome second =
        RunToEnd(GameArgs(data, save, "--input " + replays[1] + " --ticks 3000"), data + "second.err");
    EXPECT_EQ(second.code, 2);
    EXPECT_NE(second.err.find("already running from this save folder"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("すでに起動しています"), std::string::npos) << second.err;
    const Outcome settings = RunToEnd(GameArgs(data, save, "--speed 4"), data + "settings.err");
    EXPECT_EQ(settings.code, 2);
    EXPECT_NE(settings.err.find("already running"), std::string::npos) << settings.err;
    EXPECT_EQ(ReadBytes(save + "KTSAVE.BIN"), firstSave) << "the first game's slots, byte for byte";

    // The system lets go of the lock when the game is ended from outside (a
    // headless game ends on SIGTERM as any program does; on Windows it is
    // stopped the hard way): the next start runs.
    ASSERT_TRUE(first.Terminate());
    EXPECT_EQ(first.Wait(), zqtest::kTerminated);
    const Outcome next = RunToEnd(GameArgs(data, save, "--ticks 5"), data + "next.err");
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(ReadBytes(save + "KTSAVE.BIN"), firstSave);
}

TEST(SaveSafety, GamesOnDifferentSaveFoldersRunSideBySide) {
    const std::string data = zqtest::CopyExampleData();
    SaveLock a, b;
    std::string detail;
    fs::create_directory(data + "a");
    fs::create_directory(data + "b");
    EXPECT_EQ(TryLockSaveFolder(data + "a/", &a, &detail), SaveLockResult::Locked) << detail;
    EXPECT_EQ(TryLockSaveFolder(data + "b/", &b, &detail), SaveLockResult::Locked) << detail;
    const Outcome other = RunToEnd(GameArgs(data, data + "c/", "--ticks 5"), data + "c.err");
    EXPECT_EQ(other.code, 0) << other.err;
    EXPECT_EQ(TryLockSaveFolder(data + "missing/", &a, &detail), SaveLockResult::Unavailable);
    EXPECT_FALSE(a.held());
}

}  // namespace
