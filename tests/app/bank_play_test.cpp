// A player's question bank played by the program itself, headless on the
// real game data: a spreadsheet's CSV named on the command line, the same
// file dropped in a replay, bad files with their list, and the files the game
// must never write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/desktop/config.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class BankPlay : public ::testing::Test {
 protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "zq_bank_play_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl + "/";
        // The game's own files in a folder of their own, to see that none is written.
        data_ = dir_ + "game/";
        fs::create_directories(data_);
        for (const char* f : {"KT.DAT", "QZ.DAT"})
            fs::copy_file(std::string(ZQ_BIN_DIR) + "/" + f, data_ + f);
        for (const char* d : {"SE", "pictures", "fonts"})
            if (fs::exists(std::string(ZQ_BIN_DIR) + "/" + d))
                fs::copy(std::string(ZQ_BIN_DIR) + "/" + d, data_ + d, fs::copy_options::recursive);
        save_ = dir_ + "save/";
        fs::create_directories(save_);
        // A new game in the normal quiz mode (only the bank is asked), the
        // opening and a talk, out onto the fields and into the first battle.
        std::string keys = "10 key SPACE\n30 key ENTER\n40 key DOWN\n50 key ENTER\n";
        for (int t = 100; t <= 900; t += 40) keys += std::to_string(t) + " key SPACE\n";
        keys += "1000 key UP\n";
        for (int t = 1040; t <= 3080; t += 120) keys += std::to_string(t) + " key SPACE\n";
        for (const char* k : {"3200 key DOWN", "3220 key DOWN", "3240 key RIGHT", "3260 key RIGHT",
                              "3280 key DOWN", "3300 key DOWN", "3320 key DOWN"})
            keys += std::string(k) + "\n";
        for (int t = 3500; t <= 3800; t += 20)
            keys += std::to_string(t) + (t % 40 == 20 ? " key LEFT\n" : " key RIGHT\n");
        keys += "4300 key 1\n";
        toBattle_ = keys;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the game headless to tick 4500 (the first battle's question) with
    // the replay `before` + the keys to the battle; stderr goes to err.txt.
    int Play(const std::vector<std::string>& options, const std::string& before, const std::string& name) {
        WriteFile(dir_ + name + ".in", before + toBattle_);
        std::vector<std::string> args = {zqtest::BuiltProgram("zentoquest"),
                                         "--headless",
                                         "--clock",
                                         "1800000000",
                                         "--ticks",
                                         "4500",
                                         "--data-dir",
                                         data_,
                                         "--save-dir",
                                         save_,
                                         "--config",
                                         dir_ + "config.txt",
                                         "--input",
                                         dir_ + name + ".in",
                                         "--dump-state",
                                         dir_ + name + ".json"};
        args.insert(args.end(), options.begin(), options.end());
        return zqtest::Run(args, zqtest::kNoOutput, dir_ + name + ".err");
    }
    std::string Dump(const std::string& name) { return ReadFile(dir_ + name + ".json"); }
    std::string Err(const std::string& name) { return ReadFile(dir_ + name + ".err"); }

    std::string dir_, data_, save_, toBattle_;
};

// What a spreadsheet saves as CSV: a BOM, a header, CRLF, quoted fields
// with doubled quotes and a comma inside.
const char kSheet[] =
    "\xEF\xBB\xBF"
    "問題,正解,誤答1,誤答2,誤答3\r\n"
    "\"「ＺＱ」の、まちがえやすい問題は？\",\"正解の\"\"答え\"\"\",いち,に,さん\r\n";
const char kSheetQuestion[] = "「ＺＱ」の、まちがえやすい問題は？";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(BankPlay, ASpreadsheetOfOneQuestionPlaysInTheFirstBattleAndWritesNothing) {
    WriteFile(dir_ + "sheet.csv", kSheet);
    ASSERT_EQ(Play({}, "", "standard"), 0);
    ASSERT_TRUE(Has(Dump("standard"), "\"scene\": 6,")) << "the replay does not reach a question";
    EXPECT_FALSE(Has(Dump("standard"), kSheetQuestion));
    const std::string save = ReadFile(save_ + "KTSAVE.BIN");
    const std::string kt = ReadFile(data_ + "KT.DAT"), qz = ReadFile(data_ + "QZ.DAT");

    ASSERT_EQ(Play({"--bank", dir_ + "sheet.csv"}, "", "bank"), 0) << Err("bank");
    const std::string json = Dump("bank");
    EXPECT_TRUE(Has(json, "\"scene\": 6,"));
    EXPECT_TRUE(Has(json, std::string("\"questionText\": \"") + kSheetQuestion)) << json;
    EXPECT_EQ(ReadFile(save_ + "KTSAVE.BIN"), save);
    EXPECT_EQ(ReadFile(data_ + "KT.DAT"), kt);
    EXPECT_EQ(ReadFile(data_ + "QZ.DAT"), qz);
    // --bank is for this start only: the config is not written.
    EXPECT_FALSE(fs::exists(dir_ + "config.txt"));
}

TEST_F(BankPlay, AFileDroppedInAReplayPlaysAndARecordingOfItReplaysTheSame) {
    WriteFile(dir_ + "sheet.csv", kSheet);
    // Dropped at the title: asked, answered OK; the title starts again.
    ASSERT_EQ(Play({"--record", dir_ + "rec.txt"}, "5 bank " + dir_ + "sheet.csv\n5 answer ok\n", "drop"), 0)
        << Err("drop");
    const std::string json = Dump("drop");
    EXPECT_TRUE(Has(json, std::string("\"questionText\": \"") + kSheetQuestion)) << json;
    EXPECT_TRUE(Has(json, "この問題集で遊びますか？（1 問）"));
    const std::string rec = ReadFile(dir_ + "rec.txt");
    EXPECT_TRUE(Has(rec, "5 bank " + dir_ + "sheet.csv\n")) << rec;

    const std::string keys = toBattle_;
    toBattle_.clear();
    ASSERT_EQ(Play({}, rec, "again"), 0);
    EXPECT_EQ(Dump("again"), json);

    // Cancelled, nothing changes.
    toBattle_ = keys;
    ASSERT_EQ(Play({}, "5 bank " + dir_ + "sheet.csv\n5 answer cancel\n", "cancel"), 0);
    EXPECT_FALSE(Has(Dump("cancel"), kSheetQuestion));
}

TEST_F(BankPlay, BadRowsAreListedAndABankWithNoGoodRowLeavesTheOneInUse) {
    WriteFile(dir_ + "sheet.csv", kSheet);
    WriteFile(dir_ + "bad.tsv", "問題だけ\n\nこれも問題だけ\tこたえ\n");
    WriteFile(dir_ + "mixed.tsv", "列が足りない\tこたえ\nよい問題は？\tはい\tいいえ\tたぶん\tまさか\n");
    ASSERT_EQ(Play({"--bank", dir_ + "sheet.csv"}, "5 bank " + dir_ + "bad.tsv\n", "bad"), 0);
    std::string json = Dump("bad"), err = Err("bad");
    EXPECT_TRUE(Has(json, std::string("\"questionText\": \"") + kSheetQuestion)) << json;
    EXPECT_TRUE(Has(json, "1 行目：")) << json;
    EXPECT_TRUE(Has(json, "3 行目：")) << json;
    EXPECT_TRUE(Has(json, "この問題集では遊べません。"));
    EXPECT_TRUE(Has(err, "bad.tsv: 1 行目：")) << err;
    EXPECT_TRUE(Has(err, "bad.tsv: 3 行目：")) << err;

    ASSERT_EQ(Play({"--bank", dir_ + "sheet.csv"}, "5 bank " + dir_ + "mixed.tsv\n5 answer ok\n", "mixed"),
              0);
    json = Dump("mixed");
    EXPECT_TRUE(Has(json, "\"questionText\": \"よい問題は？")) << json;
    EXPECT_TRUE(Has(json, "1 行は入れませんでした")) << json;
    EXPECT_TRUE(Has(Err("mixed"), "mixed.tsv: 1 行目：")) << Err("mixed");
}

TEST_F(BankPlay, F2ListsTheBanksFolderAndPlaysTheFileChosen) {
    fs::create_directories(save_ + "banks");
    WriteFile(save_ + "banks/sheet.csv", kSheet);
    // F2, down to 問題集, its page, past 標準 and 間違えた問題 to the first file.
    std::string keys = "5 key F2\n";
    for (int i = 0; i < 7; ++i) keys += "5 key DOWN\n";
    keys += "5 key ENTER\n5 key DOWN\n5 key DOWN\n5 key ENTER\n5 answer ok\n";
    ASSERT_EQ(Play({"--record", dir_ + "rec.txt"}, keys, "f2"), 0) << Err("f2");
    EXPECT_TRUE(Has(Dump("f2"), std::string("\"questionText\": \"") + kSheetQuestion)) << Dump("f2");
    EXPECT_TRUE(Has(ReadFile(dir_ + "rec.txt"), "5 bank " + save_ + "banks/sheet.csv\n5 answer ok\n"));
}

TEST_F(BankPlay, TheMissedListPlaysAsABankOfTheQuestionsMissed) {
    // A question of the standard bank missed while a player's bank is in use:
    // it is found in the standard questions and is the only one asked.
    const std::string missed = "エジプトを流れるナイル川が注ぐ海はどこ？";
    WriteFile(save_ + "missed.tsv",
              "日時\tモード\t問題\t正解\tあなたの答え\n2026-12-01 10:00:00\tノーマル\t" + missed +
                  "\t地中海\t時間切れ\nこわれた行\n");
    WriteFile(dir_ + "sheet.csv", kSheet);
    ASSERT_EQ(Play({"--bank", dir_ + "sheet.csv"}, "5 missed\n5 answer ok\n", "missed"), 0) << Err("missed");
    const std::string json = Dump("missed");
    EXPECT_TRUE(Has(json, "\"questionText\": \"" + missed)) << json;
    EXPECT_TRUE(Has(json, "間違えた問題で遊びますか？（1 問）")) << json;
    EXPECT_TRUE(Has(json, "3 行目：")) << json;
}

TEST(BankConfig, TheRememberedPathIsTheWholeRestOfTheLine) {
    DesktopConfig cfg;
    std::vector<std::string> warnings;
    ParseConfig(SetConfigValue("zoom = 2\n", "bank", "/home/p/クイズ #3.csv"), &cfg, &warnings);
    EXPECT_EQ(cfg.bank, "/home/p/クイズ #3.csv");
    EXPECT_EQ(cfg.zoom, 2);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BankPlay, AMissingBankNamesTheFileAndTheStandardQuestionsPlay) {
    ASSERT_EQ(Play({"--bank", dir_ + "gone.csv"}, "", "gone"), 0);
    EXPECT_TRUE(Has(Dump("gone"), "\"scene\": 6,"));
    EXPECT_TRUE(Has(Err("gone"), "gone.csv")) << Err("gone");
}

}  // namespace
