// KT.DAT, QZ.DAT and BMP as bytes: round trips and broken files.
#include "data/files/data_files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

// Builds a w by h 24-bit BMP through WriteBmp. Each pixel mixes seed and index with fixed
// multipliers and is masked to 24 bits, so pictures made with different seeds or sizes differ.
// EXPECT is used because ASSERT cannot stop a function that returns a value.
std::vector<uint8_t> SmallBmp(int w, int h, uint32_t seed) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (seed * 2654435761u + i * 40503u) & 0xFFFFFF;
    std::vector<uint8_t> bmp;
    EXPECT_TRUE(WriteBmp(w, h, px.data(), 24, &bmp));
    return bmp;
}

// A zeroed KT.DAT head with a few marked fields, five pictures of growing size (3 + k by 2 + k),
// and a script block of exactly kKtScriptBlockSize bytes. The script block is filled with i * 7
// cut to a byte, so a shifted or swapped byte shows.
KtParts SampleParts() {
    KtParts parts;
    std::memset(&parts.head, 0, sizeof parts.head);
    parts.head.map[2][54][55] = 0x81;
    std::strcpy(parts.head.itemName[10], "lake");
    parts.head.fanQuestionCount = 2;
    parts.head.generalQuestionCount = 3;
    parts.head.enemy[5].maxHp = 120;
    parts.head.pictureSize[0] = 12345;  // stale on purpose: the builder fills it in
    for (int k = 0; k < kKtPictureCount; ++k) parts.pictures[k] = SmallBmp(3 + k, 2 + k, k);
    parts.scripts.resize(kKtScriptBlockSize);
    for (size_t i = 0; i < parts.scripts.size(); ++i) parts.scripts[i] = static_cast<uint8_t>(i * 7);
    return parts;
}

std::vector<uint8_t> SampleKtDat() {
    std::vector<uint8_t> file;
    std::string err;
    EXPECT_TRUE(BuildKtDat(SampleParts(), &file, &err)) << err;
    return file;
}

// Overwrites picture k's size inside a built file. The location is the pictureSize offset in
// GAME_DATA_ST plus 4 bytes per entry, since the file starts with that struct's bytes. The value
// is copied in host byte order, the same way the builder's head is laid out.
void SetPictureSize(std::vector<uint8_t>* file, int k, int32_t size) {
    std::memcpy(file->data() + offsetof(GAME_DATA_ST, pictureSize) + 4 * k, &size, 4);
}

}  // namespace

// A file is the head, then each picture's bytes in order, then the script block, with nothing in
// between. Parsing must return every part, building the parsed parts again must give the same
// bytes, and the stale size of picture 1 must come back as its real size.
TEST(KtDat, BuildThenParseGivesTheSameParts) {
    const KtParts in = SampleParts();
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(BuildKtDat(in, &file, &err)) << err;

    size_t pictures = 0;
    for (const auto& p : in.pictures) pictures += p.size();
    EXPECT_EQ(file.size(), kKtHeadSize + pictures + kKtScriptBlockSize);

    KtParts out;
    ASSERT_TRUE(ParseKtDat(file, &out, &err)) << err;
    for (int k = 0; k < kKtPictureCount; ++k) {
        EXPECT_EQ(out.pictures[k], in.pictures[k]) << "picture " << k + 1;
        EXPECT_EQ(out.head.pictureSize[k], static_cast<int32_t>(in.pictures[k].size()));
    }
    EXPECT_EQ(out.scripts, in.scripts);
    // The heads are compared bytewise except pictureSize, which the builder rewrites. That field
    // is copied from the output before the comparison.
    GAME_DATA_ST expected = in.head;
    std::memcpy(expected.pictureSize, out.head.pictureSize, sizeof expected.pictureSize);
    EXPECT_EQ(std::memcmp(&expected, &out.head, sizeof expected), 0);

    std::vector<uint8_t> again;
    ASSERT_TRUE(BuildKtDat(out, &again, &err)) << err;
    EXPECT_EQ(again, file);
}

TEST(KtDat, PictureOfExactlyTheWorkBufferSizeLoads) {
    KtParts parts = SampleParts();
    // Exactly kKtMaxPictureSize bytes must build and parse, and the script block after it must
    // still be found intact.
    parts.pictures[2].resize(kKtMaxPictureSize, 0x5A);
    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(BuildKtDat(parts, &file, &err)) << err;
    KtParts out;
    ASSERT_TRUE(ParseKtDat(file, &out, &err)) << err;
    EXPECT_EQ(out.pictures[2].size(), static_cast<size_t>(kKtMaxPictureSize));
    EXPECT_EQ(out.scripts, parts.scripts);

    // One byte over the limit is refused by the builder itself, naming picture 3 by its 1-based
    // number.
    parts.pictures[2].push_back(0);
    EXPECT_FALSE(BuildKtDat(parts, &file, &err));
    EXPECT_EQ(err, "KT.DAT: picture 3 size 4194305 exceeds 4194304 bytes");
}

TEST(KtDat, BuilderRefusesAScriptBlockOfTheWrongSize) {
    KtParts parts = SampleParts();
    // The builder refuses a script block one byte short rather than writing a file the parser
    // would refuse.
    parts.scripts.pop_back();
    std::vector<uint8_t> file;
    std::string err;
    EXPECT_FALSE(BuildKtDat(parts, &file, &err));
    EXPECT_EQ(err, "KT.DAT: script block is 2097151 bytes, needs 2097152");
}

// A named way to damage a good built file in place, plus the text the parser's error must start
// with.
struct BrokenKt {
    const char* name;
    void (*breakIt)(std::vector<uint8_t>*);
    const char* error;
};

const BrokenKt kBrokenKt[] = {
    {"empty", [](std::vector<uint8_t>* f) { f->clear(); },
     "KT.DAT: file is 0 bytes, shorter than its 24576-byte head"},
    {"head cut short", [](std::vector<uint8_t>* f) { f->resize(24575); },
     "KT.DAT: file is 24575 bytes, shorter than its 24576-byte head"},
    {"negative size", [](std::vector<uint8_t>* f) { SetPictureSize(f, 1, -1); },
     "KT.DAT: picture 2 size -1 is negative"},
    {"most negative size", [](std::vector<uint8_t>* f) { SetPictureSize(f, 0, INT32_MIN); },
     "KT.DAT: picture 1 size -2147483648 is negative"},
    {"size over the work buffer", [](std::vector<uint8_t>* f) { SetPictureSize(f, 2, 5000000); },
     "KT.DAT: picture 3 size 5000000 exceeds 4194304 bytes"},
    {"largest size", [](std::vector<uint8_t>* f) { SetPictureSize(f, 4, INT32_MAX); },
     "KT.DAT: picture 5 size 2147483647 exceeds 4194304 bytes"},
    {"pictures overrun the file",
     [](std::vector<uint8_t>* f) {
         // Each size is under the limit, but picture 1 alone already needs more than the small
         // file holds after the 24576-byte head. The error therefore names picture 1 at offset
         // 24576.
         for (int k = 0; k < 5; ++k) SetPictureSize(f, k, 4000000);
     },
     "KT.DAT: picture 1 (4000000 bytes at offset 24576) runs past the end of the file"},
    {"script block short", [](std::vector<uint8_t>* f) { f->pop_back(); },
     "KT.DAT: script block is 2097151 bytes, needs 2097152"},
    {"no script block", [](std::vector<uint8_t>* f) { f->resize(f->size() - kKtScriptBlockSize); },
     "KT.DAT: script block is 0 bytes, needs 2097152"},
    {"bytes after the script block", [](std::vector<uint8_t>* f) { f->push_back(0); },
     "KT.DAT: 1 bytes follow the script block"},
};

// A failed parse must leave the output untouched. out.scripts is preset to {1, 2, 3} so that any
// write to it shows.
TEST(KtDat, EachBrokenFileGivesItsOwnError) {
    for (const BrokenKt& c : kBrokenKt) {
        std::vector<uint8_t> file = SampleKtDat();
        c.breakIt(&file);
        KtParts out;
        out.scripts = {1, 2, 3};
        std::string err;
        EXPECT_FALSE(ParseKtDat(file, &out, &err)) << c.name;
        // rfind at position 0 checks only whether err starts with the expected text.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.name << ": " << err;
        EXPECT_EQ(out.scripts, (std::vector<uint8_t>{1, 2, 3})) << c.name << " touched the output";
    }
}

TEST(KtDat, QuestionCounts) {
    struct Case {
        int32_t fan, general;
        const char* error;  // nullptr = accepted
    };
    // Accepted counts are non-negative, sum to at most 1000, and give the general mode at least
    // one question. Two INT32_MAX values must still be refused with both shown, even though their
    // sum does not fit in int32_t.
    const Case cases[] = {
        {300, 500, nullptr},
        {0, 1000, nullptr},
        {999, 1, nullptr},
        {-1, 5, "KT.DAT: fanQuestionCount -1 is negative"},
        {5, -1, "KT.DAT: generalQuestionCount -1 is negative"},
        {600, 401, "KT.DAT: question counts 600 + 401 exceed the 1000 questions of QZ.DAT"},
        {INT32_MAX, INT32_MAX,
         "KT.DAT: question counts 2147483647 + 2147483647 exceed the 1000 questions of QZ.DAT"},
        {5, 0, "KT.DAT: generalQuestionCount is 0, so the normal quiz mode has no questions"},
        {0, 0, "KT.DAT: generalQuestionCount is 0, so the normal quiz mode has no questions"},
    };
    for (const Case& c : cases) {
        GAME_DATA_ST head{};
        head.fanQuestionCount = c.fan;
        head.generalQuestionCount = c.general;
        std::string err;
        EXPECT_EQ(CheckQuestionCounts(head, &err), c.error == nullptr) << c.fan << "+" << c.general;
        if (c.error) {
            EXPECT_EQ(err, c.error);
        }
    }
}

namespace {

// Zero-initialised so every byte after each terminator is 0. Records are compared with memcmp and
// encoded byte by byte, so stray bytes there would show as differences.
QUIZ_ST Question(const char* q, const char* a0, const char* a1, const char* a2, const char* a3) {
    QUIZ_ST r{};
    std::strcpy(r.question, q);
    std::strcpy(r.answer[0], a0);
    std::strcpy(r.answer[1], a1);
    std::strcpy(r.answer[2], a2);
    std::strcpy(r.answer[3], a3);
    return r;
}

}  // namespace

TEST(QuizBank, EncodeThenDecodeGivesThePlainText) {
    std::vector<QUIZ_ST> plain = {
        // Shift-JIS: 問題 / 正解 and friends, with trail bytes that wrap past 0xFF.
        Question("\x96\xe2\x91\xe8", "\x90\xb3\x89\xf0", "B", "C", "D"),
        Question("What is 1+1?", "2", "3", "4", "11"),
    };
    // Longest texts that still end inside their fields.
    std::memset(plain[1].question, 'Q', 159);
    std::memset(plain[1].answer[3], '\xFF', 39);

    std::vector<uint8_t> file;
    std::string err;
    ASSERT_TRUE(EncodeQuizBank(plain, &file, &err)) << err;
    // Each record is 320 bytes, a 160-byte question followed by four 40-byte answers, so 1000
    // records make 320000 bytes.
    ASSERT_EQ(file.size(), kQuizBankSize);
    // Text bytes are shifted by K, the terminator stays 0.
    EXPECT_EQ(file[0], static_cast<uint8_t>(0x96 + kQuizShift));
    EXPECT_EQ(file[4], 0);
    // Offset 320 + 160 is record 1's answer 0, and 320 + 280 (160 + 3 × 40) is its answer 3. There
    // 0xFF plus kQuizShift wraps around within a byte.
    EXPECT_EQ(file[320 + 160], static_cast<uint8_t>('2' + kQuizShift));
    EXPECT_EQ(file[320 + 280], static_cast<uint8_t>(0xFF + kQuizShift));
    EXPECT_EQ(file[320 + 280 + 39], 0);
    // Records past the given ones are empty.
    for (size_t i = 2 * sizeof(QUIZ_ST); i < file.size(); ++i) ASSERT_EQ(file[i], 0) << i;

    // Decoding must give back both records exactly, leave record 999 all zero, and re-encode to
    // the same bytes.
    std::vector<QUIZ_ST> decoded(kQuizRecords);
    ASSERT_TRUE(DecodeQuizBank(file, decoded.data(), &err)) << err;
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(std::memcmp(&decoded[i], &plain[i], sizeof(QUIZ_ST)), 0) << "record " << i;
    }
    const QUIZ_ST empty{};
    EXPECT_EQ(std::memcmp(&decoded[999], &empty, sizeof empty), 0);

    std::vector<uint8_t> again;
    ASSERT_TRUE(EncodeQuizBank(decoded, &again, &err)) << err;
    EXPECT_EQ(again, file);
}

TEST(QuizBank, EncoderNamesTheRecordAndFieldItRefuses) {
    struct Case {
        size_t record;
        int field;  // 0 = question, 1..4 = answers 0..3
        bool unterminated;
        const char* error;
    };
    const Case cases[] = {
        {0, 0, true, "QZ.DAT: record 0 question: text fills its 160-byte field with no terminator"},
        {7, 4, true, "QZ.DAT: record 7 answer 3: text fills its 40-byte field with no terminator"},
        {3, 2, false, "QZ.DAT: record 3 answer 1: byte 0xFD at offset 2 would be stored as 0"},
    };
    for (const Case& c : cases) {
        std::vector<QUIZ_ST> plain(10, Question("q", "a", "b", "c", "d"));
        char* field = c.field == 0 ? plain[c.record].question : plain[c.record].answer[c.field - 1];
        const int size = c.field == 0 ? 160 : 40;
        if (c.unterminated) {
            std::memset(field, 'x', size);
        } else {
            std::strcpy(field, "ab\xFDz");
        }
        std::vector<uint8_t> file;
        std::string err;
        EXPECT_FALSE(EncodeQuizBank(plain, &file, &err));
        EXPECT_EQ(err, c.error);
    }
    std::vector<uint8_t> file;
    std::string err;
    // More than 1000 questions are refused outright, with the count named.
    EXPECT_FALSE(EncodeQuizBank(std::vector<QUIZ_ST>(1001), &file, &err));
    EXPECT_EQ(err, "QZ.DAT: 1001 questions, the bank holds 1000");
}

TEST(QuizBank, EveryShiftJisCharacterCanBeStored) {
    // Single-byte characters, then every lead byte with every trail byte.
    std::vector<QUIZ_ST> plain;
    // Single-byte characters from 0x20 to 0xDF, leaving out 0x7F and 0x80 to 0xA0, each become the
    // question of its own record: 158 records.
    for (int b = 0x20; b <= 0xDF; ++b) {
        if (b == 0x7F || (b >= 0x80 && b <= 0xA0)) continue;
        QUIZ_ST q{};
        q.question[0] = static_cast<char>(b);
        plain.push_back(q);
    }
    // 79 characters fill a question, 19 an answer; a record holds 155.
    QUIZ_ST q{};
    int n = 0;
    // There are 60 lead bytes (0x81 to 0x9F and 0xE0 to 0xFC) and 188 trail bytes (0x40 to 0xFC
    // without 0x7F). That gives 11280 characters, or 73 records of at most 155.
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            // Characters 0 to 78 fill the question; after that, every 19 characters fill the next
            // answer. For n = 100, (100 − 79) / 19 = 1 selects answer 1, and 21 % 19 = 2 gives
            // byte offset 4.
            char* at = n < 79 ? q.question + 2 * n : q.answer[(n - 79) / 19] + 2 * ((n - 79) % 19);
            at[0] = static_cast<char>(lead);
            at[1] = static_cast<char>(trail);
            if (++n == 155) {
                plain.push_back(q);
                q = QUIZ_ST{};
                n = 0;
            }
        }
    }
    // The last, partly filled record is added too. The 231 records fit in the bank, and passing
    // means none of these bytes shifts to 0.
    plain.push_back(q);
    ASSERT_LE(plain.size(), static_cast<size_t>(kQuizRecords));
    std::vector<uint8_t> file;
    std::string err;
    EXPECT_TRUE(EncodeQuizBank(plain, &file, &err)) << err;
}

TEST(QuizBank, DecoderRefusesABankOfTheWrongSize) {
    std::vector<QUIZ_ST> out(kQuizRecords);
    std::string err;
    // The size must be exactly 320000. Shorter, empty and longer banks are all refused, each with
    // a message naming its size.
    EXPECT_FALSE(DecodeQuizBank(std::vector<uint8_t>(319999), out.data(), &err));
    EXPECT_EQ(err, "QZ.DAT: file is 319999 bytes, shorter than the 320000 bytes of 1000 questions");
    EXPECT_FALSE(DecodeQuizBank(std::vector<uint8_t>(), out.data(), &err));
    EXPECT_FALSE(DecodeQuizBank(std::vector<uint8_t>(320001), out.data(), &err));
    EXPECT_EQ(err, "QZ.DAT: file is 320001 bytes, longer than the 320000 bytes of 1000 questions");
}

TEST(QuizBank, TextWithoutTerminatorIsCutAtTheFieldsEnd) {
    std::vector<uint8_t> file(kQuizBankSize, 0);
    // Record 4: a question of 160 stored nonzero bytes and an answer of 40.
    std::memset(file.data() + 4 * 320, 'A' + kQuizShift, 160);
    std::memset(file.data() + 4 * 320 + 160, 'B' + kQuizShift, 40);
    std::vector<QUIZ_ST> out(kQuizRecords);
    std::string err;
    ASSERT_TRUE(DecodeQuizBank(file, out.data(), &err)) << err;
    // Decoding keeps 159 and 39 characters so that the last byte of each field becomes the
    // terminator. Answer 1 must stay empty, so no text runs into the next field.
    EXPECT_EQ(std::string(out[4].question), std::string(159, 'A'));
    EXPECT_EQ(std::string(out[4].answer[0]), std::string(39, 'B'));
    EXPECT_EQ(out[4].answer[1][0], 0) << "the next field was decoded as part of the answer";
}

TEST(Bmp, WriteThenReadGivesThePixels) {
    // Widths 1, 3, 5, 9 and 33 give different padding at the end of each row. The colours come
    // from a list of four, or two for 1-bit, so they fit every palette.
    for (int bpp : {24, 8, 4, 1}) {
        for (int w : {1, 3, 5, 9, 33}) {
            const int h = 3;
            const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x3A9D23, 0x123456};
            const int used = bpp == 1 ? 2 : 4;
            std::vector<uint32_t> px(static_cast<size_t>(w) * h);
            for (size_t i = 0; i < px.size(); ++i) px[i] = colours[(i * 7 + i / 3) % used];
            std::vector<uint8_t> bmp;
            ASSERT_TRUE(WriteBmp(w, h, px.data(), bpp, &bmp)) << bpp;
            // Offset 28 is the bits-per-pixel field of a BMP's info header, so the writer must use
            // the depth it was asked for.
            EXPECT_EQ(bmp[28], bpp);
            int rw = 0, rh = 0;
            std::vector<uint32_t> back;
            std::string err;
            ASSERT_TRUE(ReadBmp(bmp.data(), bmp.size(), &rw, &rh, &back, &err)) << err;
            EXPECT_EQ(rw, w);
            EXPECT_EQ(rh, h);
            EXPECT_EQ(back, px) << bpp << " bits, width " << w;
        }
    }
}

TEST(Bmp, WriterRefusesMoreColoursThanThePaletteHolds) {
    // Seventeen distinct colours are one more than a 4-bit palette holds but fit in 8 bits. A zero
    // width is refused whatever the depth.
    std::vector<uint32_t> px(17);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i);
    std::vector<uint8_t> bmp;
    EXPECT_FALSE(WriteBmp(17, 1, px.data(), 4, &bmp));
    EXPECT_TRUE(WriteBmp(17, 1, px.data(), 8, &bmp));
    EXPECT_FALSE(WriteBmp(0, 1, px.data(), 24, &bmp));
}

TEST(Bmp, ReaderRefusesEveryTruncationWithoutReadingPastTheEnd) {
    const std::vector<uint8_t> whole = SmallBmp(5, 4, 9);
    // Every prefix shorter than the whole file must be refused, from 0 bytes up to one byte short.
    for (size_t n = 0; n < whole.size(); ++n) {
        // A copy of exactly n bytes, so a sanitizer sees any read past it.
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<long>(n));
        int w, h;
        std::vector<uint32_t> px;
        std::string err;
        EXPECT_FALSE(ReadBmp(part.data(), part.size(), &w, &h, &px, &err)) << n;
    }
    std::vector<uint8_t> bad = whole;
    // A wrong first signature byte alone must make the reader refuse the whole file.
    bad[0] = 'X';
    int w, h;
    std::vector<uint32_t> px;
    std::string err;
    EXPECT_FALSE(ReadBmp(bad.data(), bad.size(), &w, &h, &px, &err));
}
