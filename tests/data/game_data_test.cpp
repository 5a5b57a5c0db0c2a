// Loading KT.DAT and QZ.DAT into the game: what lands where, reloading, and
// broken files refused with a message that names the file and the fault.
#include "data/game_data.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "data/files/sjis.h"
#include "data_dir.h"
#include "platform/form.h"
#include "support/headless.h"

namespace {

// Fixture whose SetUp starts the headless program, switches to a fresh data folder and writes
// sample KT.DAT and QZ.DAT. It keeps the parts and questions they were built from in members, so
// tests can compare the loaded data with them or change them and rebuild a file.
class LoadGameDataTest : public ::testing::Test {
 protected:
    // Runs before each test and again once per case in the broken-file loop, so each call has to
    // write both files afresh from new sample parts.
    void SetUp() override {
        zqtest::StartHeadless();
        dir_.Use();
        parts_ = zqtest::SampleKtParts();
        questions_ = zqtest::SampleQuestions();
        dir_.Write("KT.DAT", zqtest::BuildKt(parts_));
        dir_.Write("QZ.DAT", zqtest::BuildQz(questions_));
    }

    // Checks the whole loaded state against parts_ and questions_: the record and script block
    // byte for byte, every sample question, an empty last bank entry, and the five pictures.
    void ExpectSampleLoaded() {
        GAME_DATA_ST head = parts_.head;
        for (int k = 0; k < kKtPictureCount; ++k) {
            // BuildKt writes each picture's byte count into the head, so the expected record takes
            // the sizes from the pictures themselves and not from parts_.head.
            head.pictureSize[k] = static_cast<int32_t>(parts_.pictures[k].size());
        }
        // memcmp over the whole record, so names, maps and every other field must match the file
        // exactly.
        EXPECT_EQ(std::memcmp(&G.gameData, &head, sizeof head), 0);
        EXPECT_EQ(std::memcmp(G.scriptBlock, parts_.scripts.data(), sizeof G.scriptBlock), 0);
        for (size_t i = 0; i < questions_.size(); ++i) {
            EXPECT_EQ(std::memcmp(&G.quizBank[i], &questions_[i], sizeof(QUIZ_ST)), 0) << "question " << i;
        }
        // Entry 999 is checked against a zeroed question, so the sample set must never fill the
        // last bank entry.
        const QUIZ_ST empty{};
        EXPECT_EQ(std::memcmp(&G.quizBank[999], &empty, sizeof empty), 0);

        // Picture k of the file goes to these controls in this order: pictures 1 to 3 to Image100
        // to Image102, picture 4 to Image2 and picture 5 to Image1.
        TImage* images[kKtPictureCount] = {&Form1->Image100, &Form1->Image101, &Form1->Image102,
                                           &Form1->Image2, &Form1->Image1};
        for (int k = 0; k < kKtPictureCount; ++k) {
            SCOPED_TRACE("picture " + std::to_string(k + 1));
            // The sample picture k is (4 + k) by (3 + k) pixels, so picture 1 is 4x3 and picture 5
            // is 8x7. Both the decoded bitmap and the control take that size.
            EXPECT_EQ(images[k]->Picture.width, 4 + k);
            EXPECT_EQ(images[k]->Picture.height, 3 + k);
            EXPECT_EQ(images[k]->Width, 4 + k);
            EXPECT_EQ(images[k]->Height, 3 + k);
            const PixelVector& px = images[k]->Picture.pixels;
            // Copied into a std::vector so it compares with the vector SamplePixels returns.
            EXPECT_EQ(std::vector<uint32_t>(px.begin(), px.end()), zqtest::SamplePixels(k));
        }
    }

    zqtest::DataDir dir_;
    KtParts parts_;
    std::vector<QUIZ_ST> questions_;
};

// zoneNo and scriptNo start non-zero, so reading 0 afterwards shows that the loader reset them.
TEST_F(LoadGameDataTest, FillsTheRecordsPicturesScriptsAndPlainQuestions) {
    G.zoneNo = 7;
    G.scriptNo = 12;
    std::string err;
    ASSERT_TRUE(TryLoadGameData(&err)) << err;
    ExpectSampleLoaded();
    // The loader also starts a new game for hero 0.
    EXPECT_EQ(G.zoneNo, 0);
    EXPECT_EQ(G.scriptNo, 0);
    EXPECT_EQ(G.myStatus.level, 1);
    EXPECT_EQ(G.myStatus.hero, 0);
    EXPECT_EQ(G.mapNo, 2);
    // Pictures are decoded from memory: nothing is left beside the program.
    EXPECT_FALSE(FileExists(dir_.File("TempTemp.bmp")));
}

// Play changes the map and the hero's level. A second load must bring back the file's map and a
// new game.
TEST_F(LoadGameDataTest, LoadingAgainRestoresTheMapsAndDecodesFreshText) {
    std::string err;
    ASSERT_TRUE(TryLoadGameData(&err)) << err;
    // Clearing the top bit of one cell is the kind of change the second load has to undo, and the
    // byte comparison in ExpectSampleLoaded would catch it if it did not.
    G.gameData.map[0][10][12] &= 0x7F;  // play opened a passage
    G.myStatus.level = 9;
    ASSERT_TRUE(TryLoadGameData(&err)) << err;
    // If the loader decoded question text in place a second time, the bank would no longer match
    // questions_.
    ExpectSampleLoaded();  // question text decoded once, not twice over
    EXPECT_EQ(G.myStatus.level, 1);
}

// A 32-byte itemName and a 16-byte enemy name filled with no terminator are read back as 31 and 15
// characters, because the last byte of each field becomes the end of the string.
TEST_F(LoadGameDataTest, NamesThatFillTheirFieldAreCutAtTheFieldsEnd) {
    std::memset(parts_.head.itemName[3], 'I', 32);
    std::memset(parts_.head.enemy[2].name, 'E', 16);
    dir_.Write("KT.DAT", zqtest::BuildKt(parts_));
    std::string err;
    ASSERT_TRUE(TryLoadGameData(&err)) << err;
    EXPECT_EQ(std::string(G.gameData.itemName[3]), std::string(31, 'I'));
    EXPECT_EQ(std::string(G.gameData.enemy[2].name), std::string(15, 'E'));
}

// One broken-file case: a name for the trace, a function that damages the files (directly, or by
// changing the parts and rebuilding), and the prefix the error message must start with.
struct BrokenFiles {
    const char* name;
    void (*breakIt)(const zqtest::DataDir&, KtParts*, std::vector<QUIZ_ST>*);
    const char* error;  // the message starts with this
};

// Rebuilds KT.DAT from parts that a case has changed.
void Rewrite(const zqtest::DataDir& d, const KtParts& p) { d.Write("KT.DAT", zqtest::BuildKt(p)); }
// Overwrites four bytes of KT.DAT in place, in host byte order. Picture sizes are set this way
// because BuildKt would recompute them from the pictures.
void Patch32(const zqtest::DataDir& d, size_t offset, int32_t v) {
    std::vector<uint8_t> kt = d.Read("KT.DAT");
    std::memcpy(kt.data() + offset, &v, 4);
    d.Write("KT.DAT", kt);
}
// Entry k of the size array sits at kSizeField + 4 * k, so +4 is picture 2, +8 is picture 3 and
// +16 is picture 5.
const size_t kSizeField = offsetof(GAME_DATA_ST, pictureSize);

const BrokenFiles kBroken[] = {
    {"no KT.DAT",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) { std::remove(d.File("KT.DAT").c_str()); },
     "KT.DAT: cannot be read"},
    {"no QZ.DAT",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) { std::remove(d.File("QZ.DAT").c_str()); },
     "QZ.DAT: cannot be read"},
    {"head cut short",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) {
         // Three bytes cannot hold the head, so the loader stops before looking at any field.
         d.Write("KT.DAT", {1, 2, 3});
     },
     "KT.DAT: file is 3 bytes, shorter than its 24576-byte head"},
    {"negative picture size",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) { Patch32(d, kSizeField + 4, -20); },
     "KT.DAT: picture 2 size -20 is negative"},
    {"picture over 4 MB",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) { Patch32(d, kSizeField + 8, 5000000); },
     "KT.DAT: picture 3 size 5000000 exceeds 4194304 bytes"},
    {"picture past the end",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) { Patch32(d, kSizeField + 16, 3000000); },
     "KT.DAT: picture 5 (3000000 bytes at offset"},
    {"script block short",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) {
         // The script block is the end of the file, so cutting 10 bytes leaves it 2097152 - 10 =
         // 2097142 bytes.
         std::vector<uint8_t> kt = d.Read("KT.DAT");
         kt.resize(kt.size() - 10);
         d.Write("KT.DAT", kt);
     },
     "KT.DAT: script block is 2097142 bytes, needs 2097152"},
    {"picture not a BMP",
     [](const zqtest::DataDir& d, KtParts* p, std::vector<QUIZ_ST>*) {
         // Nine bytes of text stored where picture 4 should be.
         p->pictures[3] = {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'};
         Rewrite(d, *p);
     },
     "KT.DAT: picture 4 is not a readable BMP"},
    {"empty picture",
     [](const zqtest::DataDir& d, KtParts* p, std::vector<QUIZ_ST>*) {
         // A zero-length picture gets the same BMP message as a garbled one; it is not accepted as
         // blank.
         p->pictures[0].clear();
         Rewrite(d, *p);
     },
     "KT.DAT: picture 1 is not a readable BMP"},
    {"negative question count",
     [](const zqtest::DataDir& d, KtParts* p, std::vector<QUIZ_ST>*) {
         p->head.fanQuestionCount = -3;
         Rewrite(d, *p);
     },
     "KT.DAT: fanQuestionCount -3 is negative"},
    {"counts over 1000",
     [](const zqtest::DataDir& d, KtParts* p, std::vector<QUIZ_ST>*) {
         // 900 + 101 = 1001 questions, one more than the bank holds.
         p->head.fanQuestionCount = 900;
         p->head.generalQuestionCount = 101;
         Rewrite(d, *p);
     },
     "KT.DAT: question counts 900 + 101 exceed the 1000 questions of QZ.DAT"},
    {"no general questions",
     [](const zqtest::DataDir& d, KtParts* p, std::vector<QUIZ_ST>*) {
         // Every other count stays valid, so only the empty general set causes the refusal.
         p->head.generalQuestionCount = 0;
         Rewrite(d, *p);
     },
     "KT.DAT: generalQuestionCount is 0, so the normal quiz mode has no questions"},
    {"bank short",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) {
         std::vector<uint8_t> qz = d.Read("QZ.DAT");
         // The bank is 320 bytes per question (320000 / 1000), so 319680 bytes is 999 questions.
         qz.resize(319680);
         d.Write("QZ.DAT", qz);
     },
     "QZ.DAT: file is 319680 bytes, shorter than the 320000 bytes of 1000 questions"},
    {"bank far too long",
     [](const zqtest::DataDir& d, KtParts*, std::vector<QUIZ_ST>*) {
         // Three million zero bytes are refused by the read itself, with a reason in parentheses,
         // and never reach the size check.
         d.Write("QZ.DAT", std::vector<uint8_t>(3000000));
     },
     "QZ.DAT: cannot be read ("},
};

// For every case: load good data, damage the files, check that the load fails with the case's
// message, then check that the good data is still in place.
TEST_F(LoadGameDataTest, EachBrokenFileIsRefusedWithItsOwnMessageAndKeepsTheOldData) {
    for (const BrokenFiles& c : kBroken) {
        SCOPED_TRACE(c.name);
        // The previous case left broken files behind, so SetUp writes good ones again.
        SetUp();
        std::string err;
        // A successful load first, so the later check shows that a failed load leaves it
        // untouched.
        ASSERT_TRUE(TryLoadGameData(&err)) << err;
        // Cases that change parts_ leave it unlike the loaded data, so parts_ and questions_ are
        // reset before the comparison.
        c.breakIt(dir_, &parts_, &questions_);
        const KtParts good = zqtest::SampleKtParts();
        EXPECT_FALSE(TryLoadGameData(&err));
        // rfind with position 0 is 0 only when err starts with the expected text.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
        // Whatever was loaded before stays whole.
        parts_ = good;
        questions_ = zqtest::SampleQuestions();
        ExpectSampleLoaded();
    }
}

using LoadGameDataDeathTest = LoadGameDataTest;

// LoadGameData does not return an error. It ends the process with exit code 2 and writes the
// reason, which EXPECT_EXIT matches against the child's stderr.
TEST_F(LoadGameDataDeathTest, LoadingInPlayStopsWithCode2AndTheReason) {
    // The threadsafe style re-runs the test binary in the child, so the fixture runs there from
    // the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::remove(dir_.File("QZ.DAT").c_str());
    EXPECT_EXIT(LoadGameData(), ::testing::ExitedWithCode(2), "QZ.DAT: cannot be read");
}

}  // namespace
