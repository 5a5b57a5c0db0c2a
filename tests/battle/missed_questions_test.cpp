// The list of missed questions: what a battle appends to missed.tsv, that the
// real program writes the same lines from a replay, --missed prints them, and
// zq-bank --from-missed turns them into a bank the game loads. A damaged or
// huge list never stops anything that reads or appends to it.
#include "battle/missed_questions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/missed_list.h"
#include "app/game_state.h"
#include "data/files/data_files.h"
#include "data/files/file_io.h"
#include "data/files/missed_file.h"
#include "data/files/sjis.h"
#include "support/game_driver.h"
#include "support/process.h"
#include "support/recorded_keys.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

std::vector<QUIZ_ST> ReadBank(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::vector<QUIZ_ST> bank(kQuizRecords);
    EXPECT_TRUE(ReadFileBytes(path, &bytes, nullptr) && DecodeQuizBank(bytes, bank.data(), nullptr)) << path;
    return bank;
}

std::string Utf8(const char* sjis, size_t n) { return SjisToUtf8(std::string(sjis, strnlen(sjis, n))); }

// Keeps the list off once a test is done, as it is in every other test.
struct MissedFileFor {
    explicit MissedFileFor(const std::string& path) { SetMissedQuestionsFile(path); }
    ~MissedFileFor() { SetMissedQuestionsFile(""); }
};

// A new game in the normal mode, out of the castle gate onto the grass, then
// back and forth until an enemy shows up; there three wrong answers and one
// question left to run out of time, in as many battles as that takes.
void MissFourQuestions(zqtest::GameDriver* game, zqtest::RecordedKeys* keys) {
    for (int key : {VK_SPACE, VK_RETURN, VK_DOWN, VK_RETURN, VK_SPACE}) ASSERT_TRUE(keys->Press(key));
    ASSERT_TRUE(game->RunUntilScene(SCENE_FIELD));
    for (int key : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN}) ASSERT_TRUE(keys->Press(key));
    ASSERT_TRUE(game->RunUntilScene(SCENE_FIELD));
    ASSERT_EQ(G.mapNo, 0);
    int missed = 0, steps = 0;
    while (missed < 4) {
        ASSERT_LT(steps++, 20000) << "no four misses";
        if (G.scene == SCENE_QUIZ && G.quizStep == 401 && G.keyWait == 1) {
            if (missed < 3) {
                ASSERT_TRUE(keys->Press(0x31 + (G.rightAnswer + 1) % 4));
            } else {
                while (G.quizStep == 401) game->Tick();  // the clock runs out
                EXPECT_EQ(G.chosenAnswer, 99);
            }
            ++missed;
        } else if (G.scene == SCENE_ENCOUNTER && G.keyWait == 1) {
            ASSERT_TRUE(keys->Press(0x31));  // fight
        } else if (G.scene == SCENE_FIELD && G.keyWait == 1) {
            ASSERT_EQ(G.mapNo, 0) << "the hero fell; the test wants a stronger start";
            ASSERT_TRUE(keys->Press(G.heroX > 52 ? VK_LEFT : VK_RIGHT));  // away from the gate
        } else if (G.keyWait == 1) {
            ASSERT_TRUE(keys->Press(VK_RETURN));
        } else {
            game->Tick();
        }
    }
}

TEST(MissedQuestions, ThreeWrongAnswersAndATimeOutMakeFourLinesAndABankTheGameLoads) {
    const std::string data = zqtest::CopyExampleData();
    const std::string save = data + "save/";
    fs::create_directory(save);

    // Played here first, with the keys written down.
    std::string replay;
    int64_t ticks = 0;
    {
        MissedFileFor list(data + "here.tsv");
        zqtest::GameDriver game;
        ASSERT_TRUE(game.Start(data)) << game.error();
        zqtest::RecordedKeys keys(&game);
        ASSERT_NO_FATAL_FAILURE(MissFourQuestions(&game, &keys));
        replay = keys.replay();
        ticks = Platform().Ticks() + 5;
    }
    std::ofstream(data + "replay.txt") << replay;

    // The real program on the same keys writes the same list beside its save.
    const std::vector<std::string> game = zqtest::HeadlessGame(data, save);
    auto with = [](std::vector<std::string> args, std::initializer_list<std::string> more) {
        args.insert(args.end(), more);
        return args;
    };
    ASSERT_EQ(zqtest::Run(with(game, {"--input", data + "replay.txt", "--ticks", std::to_string(ticks)})), 0);
    const std::string list = ReadText(save + "missed.tsv");
    EXPECT_EQ(list, ReadText(data + "here.tsv"));
    const std::vector<std::string> lines = Lines(list);
    ASSERT_EQ(lines.size(), 5u) << list;
    EXPECT_EQ(lines[0] + "\n", MissedHeader());

    const std::vector<QUIZ_ST> used = ReadBank(data + "QZ.DAT");
    std::set<std::string> asked;
    for (size_t i = 1; i < lines.size(); ++i) {
        MissedQuestion m;
        ASSERT_TRUE(ParseMissedLine(lines[i], &m)) << lines[i];
        EXPECT_EQ(m.mode, kMissedModeNormal);
        EXPECT_EQ(m.date.size(), 19u) << m.date;
        const QUIZ_ST* q = nullptr;
        for (const QUIZ_ST& r : used)
            if (r.question[0] && Utf8(r.question, sizeof r.question) == m.question) q = &r;
        ASSERT_NE(q, nullptr) << m.question;
        EXPECT_EQ(m.rightAnswer, Utf8(q->answer[0], 40));
        if (i < 4) {
            EXPECT_NE(m.given, m.rightAnswer);
            bool among = false;
            for (int a = 1; a < 4; ++a) among |= m.given == Utf8(q->answer[a], 40);
            EXPECT_TRUE(among) << m.given << " is one of the question's wrong answers";
        } else {
            EXPECT_EQ(m.given, kMissedTimeOut);
        }
        asked.insert(m.question);
    }

    const std::string printed = data + "printed.txt";
    ASSERT_EQ(zqtest::Run(with(game, {"--missed"}), printed), 0);
    EXPECT_NE(ReadText(printed).find("間違えた問題：4 問"), std::string::npos) << ReadText(printed);

    // The bank of what was missed, in a copy of the game's folder.
    const std::string tool = std::string(ZQ_BIN_DIR) + "/../tools/zq-bank";
    if (!fs::exists(tool))
        GTEST_SKIP() << "zq-bank runs on the build machine only, " << tool << " is not built here";
    const std::string mine = zqtest::CopyExampleData();
    ASSERT_EQ(zqtest::Run({tool, "--from-missed", save + "missed.tsv", "--bank", data + "QZ.DAT", "--out",
                           mine + "QZ.DAT", "--kt", mine + "KT.DAT"}),
              0);
    zqtest::GameDriver again;
    ASSERT_TRUE(again.Start(mine)) << again.error();
    EXPECT_EQ(G.gameData.fanQuestionCount, 0) << "both modes ask all of them";
    ASSERT_EQ(G.gameData.generalQuestionCount, static_cast<int32_t>(asked.size()));
    for (size_t i = 0; i < asked.size(); ++i) {
        const QUIZ_ST& q = G.quizBank[i];
        EXPECT_EQ(asked.count(Utf8(q.question, sizeof q.question)), 1u);
        bool same = false;
        for (const QUIZ_ST& r : used) same |= std::memcmp(&r, &q, sizeof q) == 0;
        EXPECT_TRUE(same) << "the wrong answers come from the bank the game used";
    }
    EXPECT_EQ(
        zqtest::Run({zqtest::BuiltProgram("zentoquest"), "--headless", "--ticks", "20", "--data-dir", mine}),
        0);
}

TEST(MissedQuestions, AppendingNeverReadsTheListAndSurvivesDamage) {
    const std::string dir = zqtest::CopyExampleData();
    const MissedQuestion q{"2026-01-02 03:04:05", kMissedModeFan, "問\tい", "答え", kMissedTimeOut};
    const std::string line = FormatMissedLine(q);
    EXPECT_EQ(line, "2026-01-02 03:04:05\tファン\t問 い\t答え\t時間切れ\n")
        << "a tab inside is no new column";
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"new", "", MissedHeader() + line},
        {"whole lines", MissedHeader(), MissedHeader() + line},
        {"cut-off last line", "x\ty\tz", "x\ty\tz\n" + line},
    };
    for (const Case& c : cases) {
        const std::string path = dir + c.name + ".tsv";
        if (!c.before.empty()) std::ofstream(path, std::ios::binary) << c.before;
        ASSERT_TRUE(AppendText(path, MissedHeader(), line, nullptr)) << c.name;
        EXPECT_EQ(ReadText(path), c.after) << c.name;
    }

    // Four gigabytes without a line end (sparse, so no disk is used): the
    // line goes after them on a line of its own, without reading them.
    const std::string huge = dir + "huge.tsv";
    std::ofstream(huge).close();
    fs::resize_file(huge, uintmax_t{4} << 30);
    ASSERT_TRUE(AppendText(huge, MissedHeader(), line, nullptr));
    EXPECT_EQ(fs::file_size(huge), (uintmax_t{4} << 30) + 1 + line.size());

    // Reading skips what is damaged and names how much.
    const std::string damaged = dir + "damaged.tsv";
    std::ofstream(damaged, std::ios::binary) << MissedHeader() << line << "garbage without columns\n"
                                             << std::string(100000, 'x') << "\n\n"
                                             << line << "2026-01-02\tファン\t途中で";
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(PrintMissedList(damaged, out, err), 0);
    auto text = [](std::FILE* f) {
        std::string s(static_cast<size_t>(std::ftell(f)), '\0');
        std::rewind(f);
        s.resize(std::fread(s.data(), 1, s.size(), f));
        std::fclose(f);
        return s;
    };
    const std::string shown = text(out), complaint = text(err);
    EXPECT_NE(shown.find("間違えた問題：2 問"), std::string::npos) << shown;
    EXPECT_NE(shown.find("問題　問 い"), std::string::npos) << shown;
    EXPECT_NE(complaint.find("3 damaged lines"), std::string::npos) << complaint;
}

}  // namespace
