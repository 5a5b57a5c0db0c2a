// The question bank tool: the rows it refuses (each with its line), the
// order of fan and general questions, and the bytes it stores.
#include "bank/bank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "data/files/data_files.h"
#include "data/files/missed_file.h"
#include "data/files/sjis.h"
#include "support/game_driver.h"

namespace {

const char kHeader[] = "問題\t正解\t誤答1\t誤答2\t誤答3\t分野\t出典";

std::string Row(const std::string& q, const std::string& a = "はい", const std::string& b = "いいえ",
                const std::string& c = "たぶん", const std::string& d = "わからない",
                const std::string& cat = "地理") {
    return q + "\t" + a + "\t" + b + "\t" + c + "\t" + d + "\t" + cat + "\tメモ";
}

struct BadRow {
    const char* name;
    std::string row;
    const char* message;
};

TEST(Bank, EachBrokenRowFailsWithItsLine) {
    // The row checks are the game's bank reader's; the category is the
    // world's own rule.
    const BadRow cases[] = {
        {"not Shift-JIS", Row("これは😀ですか？"), "「😀」（U+1F600）はゲームで表示できない文字です"},
        {"no category", Row("分野のない問題？", "はい", "いいえ", "たぶん", "わからない", ""),
         "分野が空です"},
        {"question too long",
         Row(std::string(67 * 3, 'x')
                 .replace(0, 201,
                          [] {
                              // The lambda builds 67 "あ", 201 bytes of UTF-8 at 3 bytes each,
                              // which replace the whole 201-byte run of 'x': one character over
                              // the 66 allowed.
                              std::string s;
                              for (int i = 0; i < 67; ++i) s += "あ";
                              return s;
                          }())),
         "1 文字長すぎます（66 文字まで）"},
        {"answer too long", Row("長い答えは？", "あいうえおかきくけこさしすせそ"),
         "1 文字長すぎます（全角 14 文字まで）"},
        {"two answers alike", Row("同じ答えは？", "はい", "はい"), "正解と誤答1が同じ「はい」です"},
        {"empty field", Row("空欄は？", "はい", ""), "誤答1が空です"},
        {"too few columns", "質問だけ？\tはい", "列が足りません"},
    };
    for (const BadRow& c : cases) {
        ErrorList errors;
        BankBuilder b(&errors, true);
        b.AddLines("g.tsv", {kHeader, Row("正しい問題ですか？"), c.row}, false);
        Bank bank;
        EXPECT_FALSE(b.Finish(&bank)) << c.name;
        ASSERT_FALSE(errors.empty()) << c.name;
        EXPECT_EQ(errors.all()[0].line, 3) << c.name;
        EXPECT_NE(errors.all()[0].message.find(c.message), std::string::npos)
            << c.name << ": " << errors.Text();
    }
}

TEST(Bank, TheSameQuestionTwiceNamesTheFirst) {
    ErrorList errors;
    BankBuilder b(&errors, true);
    b.AddLines("fan.tsv", {Row("同じ問題？")}, true);
    b.AddLines("general.tsv", {Row("別の問題？"), Row("同じ問題？")}, false);
    Bank bank;
    EXPECT_FALSE(b.Finish(&bank));
    // Exactly one error: the first copy of the question is not reported itself.
    ASSERT_EQ(errors.size(), 1u) << errors.Text();
    EXPECT_EQ(errors.all()[0].file, "general.tsv");
    EXPECT_EQ(errors.all()[0].line, 2);
    EXPECT_NE(errors.all()[0].message.find("fan.tsv:1"), std::string::npos);
}

TEST(Bank, FanQuestionsComeFirstAndAreCounted) {
    ErrorList errors;
    BankBuilder b(&errors, true);
    // The comment line and the blank line are skipped, so this file gives one question, and with
    // the CSV row generalCount ends at 2.
    b.AddLines("general.tsv", {kHeader, Row("一般の問題？", "7"), "# a comment", ""}, false);
    // Half-width characters in a question are made full-width, as the game does.
    b.AddLines("general2.csv", {"1+1は?,2,3,4,5,算数"}, false);
    // Fan rows come first in records although fan.tsv is added last; the general rows keep the
    // order their files were added, so the TSV question is at index 2 and the CSV one at 3.
    b.AddLines("fan.tsv", {Row("ファンの問題その一？"), Row("ファンの問題その二？")}, true);
    Bank bank;
    ASSERT_TRUE(b.Finish(&bank)) << errors.Text();
    EXPECT_EQ(bank.fanCount, 2);
    EXPECT_EQ(bank.generalCount, 2);
    ASSERT_EQ(bank.records.size(), 4u);
    EXPECT_STREQ(bank.records[3].question, Utf8ToSjis("１＋１は？").c_str());
    EXPECT_STREQ(bank.records[0].question, Utf8ToSjis("ファンの問題その一？").c_str());
    EXPECT_STREQ(bank.records[2].question, Utf8ToSjis("一般の問題？").c_str());
    // The answer "7" stays half-width; only the question is widened.
    EXPECT_STREQ(bank.records[2].answer[0], "7");

    std::vector<uint8_t> file;
    std::string err;
    // Round trip through the stored bytes: encoded, decoded into all kQuizRecords slots, then
    // listed as tab-separated text, where the question must come back with its four answers.
    ASSERT_TRUE(EncodeQuizBank(bank.records, &file, &err)) << err;
    std::vector<QUIZ_ST> back(kQuizRecords);
    ASSERT_TRUE(DecodeQuizBank(file, back.data(), &err)) << err;
    std::string listed = ListBank(back.data(), kQuizRecords);
    EXPECT_NE(listed.find("一般の問題？\t7\tいいえ\tたぶん\tわからない\n"), std::string::npos) << listed;
}

TEST(Bank, RowLimitAndCategorySpread) {
    // 1001 rows over eleven categories, arithmetic beyond 40 and history
    // beyond 120; the other nine stay within their limit.
    ErrorList errors;
    BankBuilder b(&errors, false);
    std::vector<std::string> lines;
    for (int i = 0; i < 1001; ++i) {
        // Rows 0 to 40 are arithmetic (41), rows 41 to 161 history (121), and the other 839 spread
        // by i % 9 over 地理0 to 地理8, about 93 each; 2 + 9 gives 11 categories, one short of 12.
        std::string cat = i < 41 ? "算数" : i < 162 ? "歴史" : "地理" + std::to_string(i % 9);
        // Full-width digits keep the question full-width.
        std::string fw;
        // Each ASCII digit picks its 3-byte UTF-8 full-width digit at offset digit * 3, so 12
        // becomes "１２".
        for (char ch : std::to_string(i)) fw += std::string("０１２３４５６７８９").substr((ch - '0') * 3, 3);
        lines.push_back(Row("問題" + fw + "？", "はい", "いいえ", "たぶん", "わからない", cat));
    }
    b.AddLines("general.tsv", lines, false);
    Bank bank;
    EXPECT_FALSE(b.Finish(&bank));
    std::string text = errors.Text();
    EXPECT_NE(text.find("1001 questions in all"), std::string::npos) << text;
    EXPECT_NE(text.find("11 categories, at least 12"), std::string::npos) << text;
    EXPECT_NE(text.find("'算数' has 41 general questions, at most 40"), std::string::npos) << text;
    EXPECT_NE(text.find("'歴史' has 121 general questions, at most 120"), std::string::npos) << text;
    // No error names a 地理 category, since each stays within its limit.
    EXPECT_EQ(text.find("地理0"), std::string::npos) << text;
}

// The bank of what a player missed (zq-bank --from-missed).
TEST(Bank, FromMissedKeepsEachQuestionOnceAndNamesWhatItSkips) {
    const std::string dir = zqtest::CopyExampleData();
    // Three used questions, each with its own answers, so the memcmp checks below can tell which
    // record was copied.
    std::vector<QUIZ_ST> used(3);
    for (int i = 0; i < 3; ++i) {
        std::snprintf(used[i].question, sizeof used[i].question, "%s%d", SJ("問題その"), i);
        for (int a = 0; a < 4; ++a) std::snprintf(used[i].answer[a], 40, "%d-%d", i, a);
    }
    auto row = [](const std::string& question) {
        return FormatMissedLine({"2026-01-02 03:04:05", kMissedModeNormal, question, "?", "?"});
    };
    std::ofstream(dir + "m.tsv") << MissedHeader() << row("問題その2") << row("問題その0") << row("問題その2")
                                 << row("よその問題") << "broken\n";
    Bank bank;
    std::vector<std::string> notes;
    std::string err;
    ASSERT_TRUE(BankFromMissed(used, dir + "m.tsv", &bank, &notes, &err)) << err;
    ASSERT_EQ(bank.records.size(), 2u);
    EXPECT_EQ(std::memcmp(&bank.records[0], &used[2], sizeof(QUIZ_ST)), 0);
    EXPECT_EQ(std::memcmp(&bank.records[1], &used[0], sizeof(QUIZ_ST)), 0);
    EXPECT_EQ(bank.fanCount, 0);
    EXPECT_EQ(bank.generalCount, 2);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find(":5: question not in the bank"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find(":6: damaged line"), std::string::npos) << notes[1];

    // A file whose only row names no used question leaves nothing to keep and fails with "no
    // question"; a file that does not exist fails as well.
    std::ofstream(dir + "none.tsv") << MissedHeader() << row("よその問題");
    EXPECT_FALSE(BankFromMissed(used, dir + "none.tsv", &bank, &notes, &err));
    EXPECT_NE(err.find("no question"), std::string::npos) << err;
    EXPECT_FALSE(BankFromMissed(used, dir + "absent.tsv", &bank, &notes, &err));
}

}  // namespace
