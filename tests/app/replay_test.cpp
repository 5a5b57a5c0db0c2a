// The program itself, run headless on the example world: the harness options,
// start-up errors, and that a replay gives the same state and picture twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_driver.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Args = std::vector<std::string>;

Args operator+(Args a, const Args& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

int RunGame(const Args& args, const std::string& errFile = zqtest::kNoOutput) {
    return zqtest::Run(Args{zqtest::BuiltProgram("zentoquest"), "--headless"} + args, zqtest::kNoOutput,
                       errFile);
}

TEST(Program, TenTicksReachTheTitle) {
    std::string dir = zqtest::CopyExampleData();
    ASSERT_EQ(RunGame({"--data-dir", dir, "--ticks", "10", "--dump-state", dir + "s.json"}), 0);
    std::string json = ReadFile(dir + "s.json");
    EXPECT_NE(json.find("\"scene\": 9,"), std::string::npos);
    // The title's first step sets the frame count to 31 so its prompt starts
    // bright; ten ticks later it is 41.
    EXPECT_NE(json.find("\"frameCount\": 41,"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "KTSAVE.BIN"), std::string(2048, '\0'));
}

TEST(Program, AReplayGivesTheSameStateAndPictureTwice) {
    std::string dir = zqtest::CopyExampleData();
    {
        std::ofstream input(dir + "input.txt", std::ios::binary);
        input << "# title, new game, walk and talk\n"
                 "3 key SPACE\n8 key ENTER\n12 key DOWN\n16 key ENTER\n"
                 "70 key SPACE\n90 key UP\n120 key SPACE\n200 key 1\n";
    }
    const Args common = {"--data-dir",      dir,       "--clock", "1800000000", "--input",
                         dir + "input.txt", "--ticks", "260"};
    ASSERT_EQ(RunGame(common + Args{"--dump-state", dir + "a.json", "--screenshot", dir + "a.png"}), 0);
    ASSERT_EQ(RunGame(common + Args{"--dump-state", dir + "b.json", "--screenshot", dir + "b.png"}), 0);
    std::string a = ReadFile(dir + "a.json");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadFile(dir + "b.json"));
    EXPECT_EQ(ReadFile(dir + "a.png"), ReadFile(dir + "b.png"));
    EXPECT_NE(a.find("\"quizMode\": 1"), std::string::npos);
}

TEST(Program, RecordingAGameReplaysIt) {
    std::string dir = zqtest::CopyExampleData();
    {
        std::ofstream input(dir + "input.txt", std::ios::binary);
        input << "3 key SPACE\n8 key ENTER\n16 key ENTER\n70 key SPACE\n90 key LEFT\n";
    }
    const Args base = {"--data-dir", dir, "--clock", "1800000000", "--ticks", "150"};
    ASSERT_EQ(RunGame(base + Args{"--input", dir + "input.txt", "--record", dir + "rec.txt", "--dump-state",
                                  dir + "a.json"}),
              0);
    ASSERT_EQ(RunGame(base + Args{"--input", dir + "rec.txt", "--dump-state", dir + "b.json"}), 0);
    EXPECT_EQ(ReadFile(dir + "a.json"), ReadFile(dir + "b.json"));
}

TEST(Program, MissingOrShortDataStopsWithANamedError) {
    struct Case {
        const char* file;
        size_t keep;  // bytes kept; 0 removes the file
        const char* message;
    } cases[] = {
        {"KT.DAT", 0, "KT.DAT"},
        {"KT.DAT", 1000, "KT.DAT"},
        {"QZ.DAT", 0, "QZ.DAT"},
        {"QZ.DAT", 319999, "QZ.DAT"},
    };
    for (const Case& c : cases) {
        std::string dir = zqtest::CopyExampleData();
        fs::path file = fs::path(dir) / c.file;
        if (c.keep == 0) {
            fs::remove(file);
        } else {
            fs::resize_file(file, c.keep);
        }
        EXPECT_EQ(RunGame({"--ticks", "5", "--data-dir", dir}, dir + "err.txt"), 2)
            << c.file << " " << c.keep;
        EXPECT_NE(ReadFile(dir + "err.txt").find(c.message), std::string::npos) << ReadFile(dir + "err.txt");
    }
}

}  // namespace

// A click on 【１】戦う and on the third answer is keys 1 and 3: the same
// game to the last byte of the state, and the recording holds the keys. A
// click beside the choices is an ordinary click.
TEST(Program, ClickingAnAnswerIsItsNumberKey) {
    // The real world: a new game, the walk to the first enemy, fight, answer 3.
    const std::string dir = zqtest::CopyExampleData();  // only a fresh folder for the saves
    const Args game = {"--data-dir",       ZQ_BIN_DIR, "--save-dir", dir,       "--config",
                       dir + "config.txt", "--clock",  "1800000000", "--ticks", "1300"};
    const std::string walk =
        "3 key SPACE\n8 key ENTER\n16 key ENTER\n300 key SPACE\n340 key SPACE\n380 key SPACE\n420 key SPACE\n"
        "460 key SPACE\n500 key SPACE\n540 key SPACE\n580 key SPACE\n620 key SPACE\n660 key SPACE\n"
        "700 key DOWN\n712 key RIGHT\n724 key RIGHT\n736 key DOWN\n748 key DOWN\n760 key DOWN\n772 key DOWN\n"
        "784 key DOWN\n796 key DOWN\n812 key LEFT\n824 key LEFT\n836 key LEFT\n848 key RIGHT\n860 key RIGHT\n"
        "872 key RIGHT\n884 key LEFT\n896 key LEFT\n908 key LEFT\n920 key RIGHT\n932 key RIGHT\n944 key "
        "RIGHT\n"
        "956 key LEFT\n968 key LEFT\n980 key LEFT\n992 key RIGHT\n";
    struct Run {
        const char* name;
        std::string input;
    };
    const Run runs[] = {
        {"keys", walk + "1074 key 1\n1184 key 3\n"},
        {"clicks", walk + "1074 click 40 350\n1184 click 30 362\n"},
        // Between the two choices, and left of the answers: nothing chosen.
        {"beside", walk + "1074 click 80 350\n1074 key 1\n1184 click 4 362\n1184 key 3\n"},
    };
    std::string states[3], records[3];
    for (int i = 0; i < 3; ++i) {
        const std::string name = runs[i].name;
        std::ofstream(dir + name + ".txt", std::ios::binary) << runs[i].input;
        fs::remove(dir + "KTSAVE.BIN");
        ASSERT_EQ(RunGame(game + Args{"--input", dir + name + ".txt", "--record", dir + name + ".rec",
                                      "--dump-state", dir + name + ".json"}),
                  0)
            << name;
        states[i] = ReadFile(dir + name + ".json");
        records[i] = ReadFile(dir + name + ".rec");
    }
    EXPECT_NE(states[0].find("\"chosenAnswer\": 2,"), std::string::npos) << states[0];
    EXPECT_EQ(states[0], states[1]);
    EXPECT_EQ(records[0], records[1]);
    EXPECT_NE(records[1].find("1184 key 3"), std::string::npos) << records[1];
    // The clicks beside the choices stay clicks (the mouse moved there).
    EXPECT_NE(records[2].find("1074 click 80 350"), std::string::npos) << records[2];
    EXPECT_NE(records[2].find("1184 click 4 362"), std::string::npos) << records[2];
    EXPECT_NE(states[2].find("\"chosenAnswer\": 2,"), std::string::npos);
}
