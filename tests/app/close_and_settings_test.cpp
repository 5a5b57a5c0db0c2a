// The program run headless with recorded close requests and settings changes:
// what closing does at the title and during a game, what a change of the
// settings writes into the save file, and that the help and settings
// overlays leave the game exactly as the changes they make.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_driver.h"
#include "support/process.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

int RunGame(std::vector<std::string> args) {
    args.insert(args.begin(), {zqtest::BuiltProgram("zentoquest"), "--headless"});
    return zqtest::Run(args);
}

// The dump's line for one field, e.g. "\"frameCount\": 41,".
std::string Field(const std::string& json, const std::string& name) {
    const size_t at = json.find("\"" + name + "\":");
    if (at == std::string::npos) return "(no " + name + ")";
    return json.substr(at, json.find('\n', at) - at);
}

// The dump without its list of message boxes.
std::string WithoutBoxes(std::string json) {
    const size_t at = json.find("\"messageBoxes\": [");
    if (at != std::string::npos) json.erase(at, json.find(']', at) + 1 - at);
    return json;
}

// Title, new game with the first hero, fan mode, the opening script, then a
// step on the field: from tick 100 on the hero stands on the field.
const char* kToTheField = "3 key SPACE\n8 key ENTER\n16 key ENTER\n70 key SPACE\n90 key LEFT\n";

class CloseAndSettings : public ::testing::Test {
 protected:
    void SetUp() override { dir_ = zqtest::CopyExampleData(); }
    // Runs the game on `input` for `ticks` ticks; the dump as text.
    std::string Play(const std::string& name, const std::string& input, int ticks,
                     const std::vector<std::string>& extra = {}) {
        WriteFile(dir_ + name + ".txt", input);
        std::vector<std::string> args = {"--data-dir",   dir_,
                                         "--clock",      "1800000000",
                                         "--input",      dir_ + name + ".txt",
                                         "--ticks",      std::to_string(ticks),
                                         "--dump-state", dir_ + name + ".json",
                                         "--screenshot", dir_ + name + ".png"};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(RunGame(args), 0);
        return ReadFile(dir_ + name + ".json");
    }
    std::string dir_;
};

TEST_F(CloseAndSettings, ACloseRequestEndsTheTitleAtOnceAndAsksOnceDuringAGame) {
    // At the title: no box, and the game stops where it was asked to.
    const std::string title = Play("title", "5 close\n", 200);
    const std::string fiveTicks = Play("five", "", 5);
    EXPECT_EQ(Field(title, "frameCount"), Field(fiveTicks, "frameCount"));
    EXPECT_EQ(title.find("セーブしないで"), std::string::npos) << title;
    EXPECT_EQ(ReadFile(dir_ + "KTSAVE.BIN"), std::string(2048, '\0'));

    // During a game: one box; OK ends the game there without saving.
    const std::string quit = Play("quit", std::string(kToTheField) + "120 close\n0 answer ok\n", 300);
    const std::string stopped = Play("stopped", kToTheField, 120);
    EXPECT_EQ(Field(quit, "frameCount"), Field(stopped, "frameCount"));
    EXPECT_NE(Field(quit, "scene"), "\"scene\": 9,");  // in the opening script
    EXPECT_NE(quit.find("セーブしないでゲームを終了しますか？"), std::string::npos) << quit;
    EXPECT_EQ(quit.find("お疲れ様でした"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ + "KTSAVE.BIN"), std::string(2048, '\0'));

    // Cancel: the game goes on untouched, the box the only difference.
    const std::string kept = Play("kept", std::string(kToTheField) + "120 close\n0 answer cancel\n", 300);
    const std::string played = Play("played", kToTheField, 300);
    EXPECT_NE(kept.find("セーブしないで"), std::string::npos);
    EXPECT_EQ(WithoutBoxes(kept), WithoutBoxes(played));
    EXPECT_EQ(ReadFile(dir_ + "kept.png"), ReadFile(dir_ + "played.png"));
}

TEST_F(CloseAndSettings, ASettingChangeWritesOnlyItsFieldOfTheSettingsBlock) {
    // Slots full of bytes, a settings block with its reserved part used, and
    // bytes after the block: all of them must stay.
    std::string save(2048 + 100, '\0');
    for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<char>(i * 7 % 251 + 1);
    for (size_t i = 1536; i < 1548; ++i) save[i] = 0;  // sound on, speed 0, easy off
    struct Case {
        const char* event;
        size_t offset;  // of the int32 it sets
        int value;
        const char* interval;
    } cases[] = {
        {"setting speed 3", 1540, 3, "\"timer1Interval\": 12,"},
        {"setting speed 4", 1540, 4, "\"timer1Interval\": 2,"},
        {"setting sound off", 1536, 1, "\"timer1Interval\": 28,"},
        {"setting easy on", 1544, 1, "\"timer1Interval\": 28,"},
    };
    for (const Case& c : cases) {
        WriteFile(dir_ + "KTSAVE.BIN", save);
        const std::string dump = Play("set", std::string("20 ") + c.event + "\n", 40);
        std::string want = save;
        want[c.offset] = static_cast<char>(c.value);
        EXPECT_EQ(ReadFile(dir_ + "KTSAVE.BIN"), want) << c.event;
        EXPECT_EQ(Field(dump, "timer1Interval"), c.interval) << c.event;
    }
}

TEST_F(CloseAndSettings, HelpAndSettingsOverlaysChangeTheGameOnlyByTheSettingsTheyChange) {
    // F1, then F2 on the field: speed two steps up, down to easy mode and on.
    // Keys that would act on the field (Space, Enter) belong to the overlays,
    // and later keys of the replay still reach them: time stands still.
    const std::string overlays =
        "100 key F1\n100 key SPACE\n100 key F2\n100 key RIGHT\n110 key RIGHT\n110 key DOWN\n110 key DOWN\n"
        "110 key ENTER\n130 key ESC\n";
    const std::string withOverlays =
        Play("overlays", std::string(kToTheField) + overlays, 300, {"--record", dir_ + "rec.txt"});
    const std::string withSettings =
        Play("settings", std::string(kToTheField) + "100 setting speed 2\n100 setting easy on\n", 300);
    EXPECT_EQ(withOverlays, withSettings);
    EXPECT_EQ(ReadFile(dir_ + "overlays.png"), ReadFile(dir_ + "settings.png"));
    EXPECT_EQ(Field(withOverlays, "speedIndex"), "\"speedIndex\": 2,");
    EXPECT_EQ(Field(withOverlays, "easyMode"), "\"easyMode\": 1");

    // The recording holds the changes, not the overlays' keys, and replays
    // to the same game.
    const std::string rec = ReadFile(dir_ + "rec.txt");
    EXPECT_NE(rec.find("100 setting speed 1\n100 setting speed 2\n100 setting easy on\n"), std::string::npos)
        << rec;
    EXPECT_EQ(rec.find("F1"), std::string::npos) << rec;
    EXPECT_EQ(Play("again", rec, 300), withSettings);
}

}  // namespace
