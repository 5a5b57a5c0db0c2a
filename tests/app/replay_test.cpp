// The program itself, run headless on the example world: the harness options,
// start-up errors, and that a replay gives the same state and picture twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/game_driver.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunGame(const std::string& args) {
    std::string cmd = std::string(ZQ_BIN_DIR) + "/zentoquest --headless " + args + " 2>/dev/null";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Program, TenTicksReachTheTitle) {
    std::string dir = zqtest::CopyExampleData();
    ASSERT_EQ(RunGame("--data-dir " + dir + " --ticks 10 --dump-state " + dir + "s.json"), 0);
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
        std::ofstream input(dir + "input.txt");
        input << "# title, new game, walk and talk\n"
                 "3 key SPACE\n8 key ENTER\n12 key DOWN\n16 key ENTER\n"
                 "70 key SPACE\n90 key UP\n120 key SPACE\n200 key 1\n";
    }
    std::string common = "--data-dir " + dir + " --clock 1800000000 --input " + dir + "input.txt --ticks 260";
    ASSERT_EQ(RunGame(common + " --dump-state " + dir + "a.json --screenshot " + dir + "a.png"), 0);
    ASSERT_EQ(RunGame(common + " --dump-state " + dir + "b.json --screenshot " + dir + "b.png"), 0);
    std::string a = ReadFile(dir + "a.json");
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadFile(dir + "b.json"));
    EXPECT_EQ(ReadFile(dir + "a.png"), ReadFile(dir + "b.png"));
    EXPECT_NE(a.find("\"quizMode\": 1"), std::string::npos);
}

TEST(Program, RecordingAGameReplaysIt) {
    std::string dir = zqtest::CopyExampleData();
    {
        std::ofstream input(dir + "input.txt");
        input << "3 key SPACE\n8 key ENTER\n16 key ENTER\n70 key SPACE\n90 key LEFT\n";
    }
    std::string base = "--data-dir " + dir + " --clock 1800000000 --ticks 150 ";
    ASSERT_EQ(RunGame(base + "--input " + dir + "input.txt --record " + dir + "rec.txt --dump-state " + dir +
                      "a.json"),
              0);
    ASSERT_EQ(RunGame(base + "--input " + dir + "rec.txt --dump-state " + dir + "b.json"), 0);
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
        std::string cmd = std::string(ZQ_BIN_DIR) + "/zentoquest --headless --ticks 5 --data-dir " + dir +
                          " 2>" + dir + "err.txt";
        int status = std::system(cmd.c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << c.file << " " << c.keep;
        EXPECT_NE(ReadFile(dir + "err.txt").find(c.message), std::string::npos) << ReadFile(dir + "err.txt");
    }
}

}  // namespace
