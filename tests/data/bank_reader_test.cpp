// The player's question bank: what spreadsheets and editors save is read,
// made to fit, and every row that cannot play is named with its line.
#include "data/bank/bank_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/files/file_io.h"
#include "data/files/sjis.h"

namespace {

// Converts a fixed-size char field of a stored question to UTF-8. strnlen stops at the first zero
// or at the field's end, so a field filled to its last byte with no terminator is still read
// without running past it. The bytes are then converted from Shift-JIS.
std::string Text(const char* field, size_t size) {
    return SjisToUtf8(std::string(field, strnlen(field, size)));
}
// Reads the question field, or answer i (0 to 3), of a QUIZ_ST through Text, each with its own
// field size.
std::string Question(const QUIZ_ST& q) { return Text(q.question, sizeof q.question); }
std::string Answer(const QUIZ_ST& q, int i) { return Text(q.answer[i], sizeof q.answer[i]); }

// Builds a UTF-16 file that starts with a byte order mark for the chosen byte order. This lets the
// reader's UTF-16 detection be tested on exactly the same content as the UTF-8 case.
std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    std::u32string chars;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The lead byte sets the sequence length: below 0x80 one byte, below 0xE0 two, below 0xF0
        // three, otherwise four. The mask 0x7F >> n keeps the lead byte's payload bits; for n = 3
        // it keeps the low four.
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        // Each continuation byte adds six bits. For lead 0xE3 followed by 0x81 0x82, the result is
        // (0x3 << 12) | (0x01 << 6) | 0x02 = 0x3042.
        for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        std::vector<char16_t> units;
        // A code point above 0xFFFF becomes a surrogate pair. Take U+1F600: subtract 0x10000 to
        // get 0xF600, whose top bits (0x3D) give 0xD83D and whose low ten bits (0x200) give
        // 0xDE00.
        if (c >= 0x10000) {
            units = {static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)),
                     static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF))};
        } else {
            units = {static_cast<char16_t>(c)};
        }
        for (char16_t u : units) {
            // Each 16-bit unit goes high byte first for big-endian and low byte first for
            // little-endian, matching the BOM written above.
            const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
        }
    }
    return out;
}

// A tab-separated sample: a seven-column header and one question whose last column is empty. It is
// used as UTF-8 and, through Utf16, in both UTF-16 byte orders, so all three must yield the same
// question.
const char kTsv[] =
    "問題\t正解\t誤答1\t誤答2\t誤答3\t分野\t出典\n"
    "日本で一番高い山は？\t富士山\t北岳\t槍ヶ岳\t穂高岳\t地理\t\n";

// One file's bytes and what the reader must make of them: the encoding name it reports, how many
// questions it keeps, and the first question with its answers.
struct Case {
    const char* name;
    std::string bytes;
    const char* encoding;
    int questions;
    const char* question;  // the first question as stored, back in UTF-8
    const char* answers;   // its four answers joined with '|'
};

// The expected texts show the fitting the reader does. Half-width letters, digits, spaces, quotes
// and half-width katakana come out full-width. A line break inside a quoted cell becomes a
// full-width space. Leading and trailing spaces are trimmed, and a header decides which column is
// which.
TEST(BankReader, ReadsWhatSpreadsheetsAndEditorsSave) {
    const Case cases[] = {
        {"UTF-8 TSV with a header", kTsv, "UTF-8", 1, "日本で一番高い山は？", "富士山|北岳|槍ヶ岳|穂高岳"},
        {"UTF-8 with BOM, CSV",
         "\xEF\xBB\xBF問題,正解,誤答1,誤答2,誤答3\r\n一番大きい湖は？,琵琶湖,霞ヶ浦,浜名湖,諏訪湖\r\n",
         "UTF-8 (BOM)", 1, "一番大きい湖は？", "琵琶湖|霞ヶ浦|浜名湖|諏訪湖"},
        {"UTF-16LE with BOM (Unicode text)", Utf16(kTsv, false), "UTF-16LE", 1, "日本で一番高い山は？",
         "富士山|北岳|槍ヶ岳|穂高岳"},
        {"UTF-16BE with BOM", Utf16(kTsv, true), "UTF-16BE", 1, "日本で一番高い山は？",
         "富士山|北岳|槍ヶ岳|穂高岳"},
        {"Shift-JIS CSV", Utf8ToSjis("問題,正解,誤答1,誤答2,誤答3\r\nソは何の音？,ド,レ,ミ,ファ\r\n"),
         "Shift-JIS", 1, "ソは何の音？", "ド|レ|ミ|ファ"},
        {"CSV with quotes, a doubled quote and a line break in a cell",
         "question,answer,wrong1,wrong2,wrong3\n\"「走れ\"\"メロス\"\"」の\n作者は？\",太宰治,\"夏目漱石\","
         "芥川龍之介,森鴎外\n",
         "UTF-8", 1, "「走れ＂メロス＂」の　作者は？", "太宰治|夏目漱石|芥川龍之介|森鴎外"},
        {"semicolon CSV without a header", "Was ist 2+3?;5;4;6;7\n", "UTF-8", 1, "Ｗａｓ　ｉｓｔ　２＋３？",
         "5|4|6|7"},
        {"half-width katakana with marks, spaces trimmed",
         "  ｶﾞｯｺｳで ﾊﾟﾝを 売るのは？ \t ﾊﾟﾝ屋 \tﾎﾞｸ\tｳﾞｨｰﾅｽ\tABC\n", "UTF-8", 1,
         "ガッコウで　パンを　売るのは？", "パン屋|ボク|ヴィーナス|ABC"},
        {"comments and blank lines skipped", "# 理科の問題\n\n水の化学式は？\tH2O\tCO2\tO2\tNaCl\t理科\t\n\n",
         "UTF-8", 1, "水の化学式は？", "H2O|CO2|O2|NaCl"},
        {"header in another order", "正解,問題,誤答3,誤答2,誤答1\nはい,本当？,たぶん,いいえ,うそ\n", "UTF-8",
         1, "本当？", "はい|うそ|いいえ|たぶん"},
        {"a quote never closed is a plain character",
         "\"閉じない？,はい,いいえ,たぶん,ちがう\n次の問題？,a,b,c,d\n", "UTF-8", 2, "＂閉じない？",
         "はい|いいえ|たぶん|ちがう"},
        {"Mac line ends (CR) and a wave dash", "〜の問題？,あ,い,う,え\r二問目？,か,き,く,け\r", "UTF-8", 2,
         "～の問題？", "あ|い|う|え"},
    };
    // No case may be refused, report a problem, or leave rows beyond the room. Each problem is
    // reported as its own failure with its line text, so a failing case shows why.
    for (const Case& c : cases) {
        const BankReadResult r = ReadQuestionBank(c.bytes);
        EXPECT_EQ(r.refused, "") << c.name;
        EXPECT_EQ(r.encoding, c.encoding) << c.name;
        for (const BankProblem& p : r.problems) ADD_FAILURE() << c.name << ": " << BankProblemLine(p);
        // ASSERT rather than EXPECT, because the first question is read next.
        ASSERT_EQ(static_cast<int>(r.questions.size()), c.questions) << c.name;
        EXPECT_EQ(Question(r.questions[0]), c.question) << c.name;
        std::string answers;
        // Answers are joined in stored order: answer 0 is the correct one, then wrong answers 1 to
        // 3. Under the reordered header 正解,問題,誤答3,誤答2,誤答1, the row はい,本当？,たぶん,いいえ,うそ must come out
        // as はい|うそ|いいえ|たぶん.
        for (int i = 0; i < 4; ++i) answers += (i ? "|" : "") + Answer(r.questions[0], i);
        EXPECT_EQ(answers, c.answers) << c.name;
        EXPECT_EQ(r.rowsBeyondRoom, 0) << c.name;
    }
}

// Even an all-ASCII question is stored only as two-byte Shift-JIS characters. Its byte length must
// be even, and every even offset must start a two-byte character.
TEST(BankReader, TheQuestionIsWholeTwoByteCharacters) {
    const BankReadResult r = ReadQuestionBank("1+1 = ?\t2\t3\t4\t5\n");
    ASSERT_EQ(r.questions.size(), 1u) << r.refused;
    // The raw stored bytes are taken unconverted, because the check is on the Shift-JIS form
    // itself.
    const std::string q(r.questions[0].question);
    ASSERT_EQ(q.size() % 2, 0u);
    for (size_t i = 0; i < q.size(); i += 2)
        EXPECT_EQ(SjisCharLength(static_cast<unsigned char>(q[i])), 2) << i;
    EXPECT_EQ(Question(r.questions[0]), "１＋１　＝　？");
}

// A bad row plus a part of the reason the reader must give for it. Only a substring is compared,
// so the rest of the message may change.
struct Refusal {
    const char* name;
    std::string row;
    const char* reason;  // a part of the reason
};

// Returns n copies of s. For example, 68 copies of あ plus ？ give a 69-character question, reported
// as 3 too many over the 66 allowed.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Several rows only fail after fitting. ｶﾞ becomes the same ガ as 誤答1, a row of half-width letters
// and digits comes out one character too long, and an answer holding a single space is empty once
// trimmed.
TEST(BankReader, EveryRowThatCannotPlayIsNamedWithItsLine) {
    const Refusal cases[] = {
        {"emoji", "これは😀ですか？,はい,いいえ,たぶん,ちがう",
         "問題の「😀」（U+1F600）はゲームで表示できない文字です"},
        {"a rare character in an answer", "魚の名前は？,𩸽,鯛,鮭,鯖", "正解の「𩸽」（U+29E3D）"},
        {"question too long", Repeat("あ", 68) + "？,はい,いいえ,たぶん,ちがう",
         "が 3 文字長すぎます（66 文字まで）"},
        {"answer too long", "長い答えは？,あいうえおかきくけこさしすせそ,い,う,え",
         "正解「あいうえおかきくけこさしすせそ」が 1 文字長すぎます"},
        {"answer too long by half-width letters", "長い答えは？,abcdefghijklmnopqrstuvwxyz1234,い,う,え",
         "が 1 文字長すぎます"},
        {"two identical choices", "同じ答えは？,はい,いいえ,はい,ちがう", "正解と誤答2が同じ「はい」です"},
        {"identical once made to fit", "同じ答えは？,ｶﾞ,ガ,う,え", "正解と誤答1が同じ「ガ」です"},
        {"missing column", "答えが足りない？,はい,いいえ,たぶん",
         "列が足りません（4 列しかありません。誤答3の列がありません）"},
        {"empty answer", "空欄は？,はい, ,たぶん,ちがう", "誤答1が空です"},
        {"control character", "ベルの\x07音は？,はい,いいえ,たぶん,ちがう", "見えない文字（U+0007）"},
    };
    for (const Refusal& c : cases) {
        const std::string file =
            "問題,正解,誤答1,誤答2,誤答3\nよい問題？,はい,いいえ,たぶん,ちがう\n" + c.row + "\n";
        const BankReadResult r = ReadQuestionBank(file);
        EXPECT_EQ(r.refused, "") << c.name;
        EXPECT_EQ(r.questions.size(), 1u) << c.name;
        ASSERT_FALSE(r.problems.empty()) << c.name;
        EXPECT_EQ(r.problems[0].line, 3) << c.name;
        EXPECT_NE(BankProblemLine(r.problems[0]).find("3 行目："), std::string::npos);
        EXPECT_NE(r.problems[0].reason.find(c.reason), std::string::npos)
            << c.name << ": " << r.problems[0].reason;
    }
}

TEST(BankReader, LinesAreTheFilesOwnEvenAfterAMultiLineCell) {
    const BankReadResult r = ReadQuestionBank(
        "問題,正解,誤答1,誤答2,誤答3\r\n"
        "\"一行目\r\n二行目\r\n三行目？\",あ,い,う,え\r\n"
        "\r\n"
        "壊れた行？,あ,あ,う,え\r\n");
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].line, 6);
    ASSERT_EQ(r.questions.size(), 1u);
    // The two line breaks inside the cell each become one full-width space.
    EXPECT_EQ(Question(r.questions[0]), "一行目　二行目　三行目？");
}

TEST(BankReader, AFileOfOnlyBadRowsIsRefusedWithEveryProblem) {
    const BankReadResult r = ReadQuestionBank("a,b\n問題？,あ,あ,い,う\n😀？,あ,い,う,え\n");
    EXPECT_NE(r.refused, "");
    EXPECT_TRUE(r.questions.empty());
    ASSERT_EQ(r.problems.size(), 3u);
    EXPECT_EQ(r.problems[0].line, 1);
    EXPECT_EQ(r.problems[1].line, 2);
    EXPECT_EQ(r.problems[2].line, 3);
}

// Whole rows are added while they fit under kMaxBankFileBytes, then blank lines pad the file to
// exactly that size.
TEST(BankReader, FourMegabytesAreReadOneByteMoreIsRefusedAtOnce) {
    std::string row = "問題ですか？,はい,いいえ,たぶん,ちがう\n";
    std::string file;
    while (file.size() + row.size() <= kMaxBankFileBytes) file += row;
    file.append(kMaxBankFileBytes - file.size(), '\n');
    ASSERT_EQ(file.size(), kMaxBankFileBytes);
    const BankReadResult exact = ReadQuestionBank(file);
    EXPECT_EQ(exact.refused, "");
    EXPECT_EQ(exact.questions.size(), static_cast<size_t>(kBankRoom));
    // The blank padding is shorter than one row, so file.size() / row.size() counts the whole
    // rows. Every row past kBankRoom is counted rather than kept.
    EXPECT_EQ(exact.rowsBeyondRoom, static_cast<int>(file.size() / row.size()) - kBankRoom);

    // One byte more, 4194305 in all, must be refused at once with its size named, leaving no
    // questions and no problems.
    file.push_back('\n');
    const BankReadResult over = ReadQuestionBank(file);
    EXPECT_NE(over.refused.find("4194305 バイト"), std::string::npos) << over.refused;
    EXPECT_TRUE(over.questions.empty());
    EXPECT_TRUE(over.problems.empty());
}

TEST(BankReader, BinaryFilesAreRefusedAtOnce) {
    // The length is given explicitly because these bytes contain zeros that would otherwise end
    // the string.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10", 20);
    const std::string noBom("q\0u\0e\0s\0t\0i\0o\0n\0,\0a\0\n\0", 22);
    const std::string noise = "\x80\xA0\xFD\xFE\xFF\x01\x02\x03,\x85,\x86,\xFF,\xFE\n";
    // A picture, UTF-16 text without a BOM, and bytes valid in no encoding are each refused whole,
    // never row by row. The BOM-less one must mention the BOM, and an empty file is refused too.
    for (const std::string& bytes : {png, noBom, noise}) {
        const BankReadResult r = ReadQuestionBank(bytes);
        EXPECT_NE(r.refused, "");
        EXPECT_TRUE(r.problems.empty());
    }
    EXPECT_NE(ReadQuestionBank(noBom).refused.find("BOM"), std::string::npos);
    EXPECT_NE(ReadQuestionBank("").refused, "");
}

TEST(BankReader, ABrokenCharacterCostsOnlyItsRow) {
    // A Shift-JIS file with one byte pair that maps to nothing, and a UTF-8
    // file with one broken sequence: the other rows still play.
    const std::string sjis =
        Utf8ToSjis("一問目？,あ,い,う,え\n") + "\x85\x40?,a,b,c,d\n" + Utf8ToSjis("三問目？,か,き,く,け\n");
    const BankReadResult s = ReadQuestionBank(sjis);
    EXPECT_EQ(s.encoding, "Shift-JIS");
    EXPECT_EQ(s.questions.size(), 2u);
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_EQ(s.problems[0].line, 2);
    EXPECT_NE(s.problems[0].reason.find("読めない文字"), std::string::npos);

    const std::string utf8 =
        "一問目？,あ,い,う,え\n二問目\xE3\x81？,あ,い,う,え\n三問目？,か,き,く,け\n四問目？,さ,し,す,せ\n";
    const BankReadResult u = ReadQuestionBank(utf8);
    EXPECT_EQ(u.encoding, "UTF-8");
    EXPECT_EQ(u.questions.size(), 3u);
    ASSERT_EQ(u.problems.size(), 1u);
    EXPECT_EQ(u.problems[0].line, 2);
}

TEST(BankReader, TheProblemListStopsAtItsLimitAndSaysHowManyMore) {
    std::string file = "よい問題？,はい,いいえ,たぶん,ちがう\n";
    // One good row followed by kMaxBankProblemsListed + 5 rows that cannot play.
    for (int i = 0; i < kMaxBankProblemsListed + 5; ++i) file += "x\n";
    const BankReadResult r = ReadQuestionBank(file);
    ASSERT_EQ(r.problems.size(), static_cast<size_t>(kMaxBankProblemsListed + 1));
    EXPECT_EQ(r.problems.back().line, 0);
    EXPECT_NE(r.problems.back().reason.find("ほかに 5 件"), std::string::npos);
    EXPECT_EQ(r.questions.size(), 1u);
}

TEST(BankReader, TheShippedTemplateAndExamplePlay) {
    // What a teacher starts from: UTF-8 with a BOM (so spreadsheets open it
    // as UTF-8), the header row, and rows that play as they are.
    const struct {
        const char* file;
        size_t questions;
    } shipped[] = {{"テンプレート.csv", 1}, {"例題.csv", 5}};
    for (const auto& s : shipped) {
        // Through the game's own reading, which takes the Japanese name on
        // Windows too.
        std::vector<uint8_t> raw;
        std::string err;
        // The files are read from banks/ under the ZQ_SOURCE_DIR folder. Both must be UTF-8 with a
        // BOM, keep the listed number of questions, and report no problems.
        ASSERT_TRUE(ReadFileBytes(std::string(ZQ_SOURCE_DIR) + "/banks/" + s.file, &raw, &err)) << err;
        const std::string bytes(raw.begin(), raw.end());
        ASSERT_FALSE(bytes.empty()) << s.file;
        const BankReadResult r = ReadQuestionBank(bytes);
        EXPECT_EQ(r.encoding, "UTF-8 (BOM)") << s.file;
        EXPECT_EQ(r.questions.size(), s.questions) << s.file << " " << r.refused;
        for (const BankProblem& p : r.problems) ADD_FAILURE() << s.file << ": " << BankProblemLine(p);
    }
}

}  // namespace
