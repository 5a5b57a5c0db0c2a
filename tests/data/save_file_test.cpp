// KTSAVE.BIN as the game uses it: the first start, saving a slot, writing the
// settings, and a save that cannot be written.
#include "data/save_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/game_state.h"
#include "data/files/file_io.h"
#include "data/files/sjis.h"
#include "data_dir.h"
#include "platform/backend.h"
#include "support/headless.h"

namespace {

// Save-file bytes that change from byte to byte; the slots' names end inside
// their fields, as the game writes them (one that does not is cut on reading).
std::vector<uint8_t> Pattern(size_t n, uint8_t salt) {
    // Byte i is (i * 29 + salt) mod 256; with salt 3 the file starts 3, 32, 61. Each of the three
    // 512-byte slots then gets a zero at the last byte of weaponName, armourName and placeName,
    // and any end past n is skipped.
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 29 + salt);
    for (size_t s = 0; s < 3; ++s) {
        for (size_t end : {offsetof(MY_STATUS_ST, weaponName) + 15, offsetof(MY_STATUS_ST, armourName) + 15,
                           offsetof(MY_STATUS_ST, placeName) + 31}) {
            if (512 * s + end < n) v[512 * s + end] = 0;
        }
    }
    return v;
}

// Fixture that starts a headless run in a fresh folder and lets each test count failure message
// boxes from zero.
class SaveFileTest : public ::testing::Test {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        dir_.Use();
        // The failure box is shown once, so the notice is reset to let each test count its own.
        ResetSaveFailureNotice();
    }
    // Puts back the normal file operations that failure tests replace.
    void TearDown() override { SetFileOps(nullptr); }
    // Counts the message boxes that carry the save-failure text.
    size_t FailureBoxes() {
        size_t n = 0;
        for (const std::string& text : PlatformLog().messageBoxes) {
            if (text == "セーブファイルに書き込めませんでした。") ++n;
        }
        return n;
    }
    zqtest::DataDir dir_;
};

// The 0x77 fill shows that the first start leaves every slot empty (level 0) and not holding the
// old memory.
TEST_F(SaveFileTest, FirstStartCreates2048ZeroBytesAndThreeEmptySlots) {
    std::memset(G.saveSlots, 0x77, sizeof G.saveSlots);
    PrepareSaveFile();
    EXPECT_EQ(SaveFilePath(), dir_.path() + "KTSAVE.BIN");
    EXPECT_EQ(dir_.Read("KTSAVE.BIN"), std::vector<uint8_t>(2048, 0));
    for (const MY_STATUS_ST& slot : G.saveSlots) EXPECT_EQ(slot.level, 0);
    EXPECT_EQ(FailureBoxes(), 0u);
}

// The file is three 512-byte slots (1536 bytes) followed by 512 bytes of settings.
TEST_F(SaveFileTest, ReadsEveryByteAndAShortFileAsFarAsItGoes) {
    const std::vector<uint8_t> file = Pattern(2048, 3);
    dir_.Write("KTSAVE.BIN", file);
    PrepareSaveFile();
    EXPECT_EQ(std::memcmp(G.saveSlots, file.data(), 1536), 0);
    EXPECT_EQ(std::memcmp(&G.setting, file.data() + 1536, 512), 0);

    // A 700-byte file fills slot 0 and 188 bytes of slot 1. Slot 2 and the settings read as zero.
    dir_.Write("KTSAVE.BIN", Pattern(700, 3));
    PrepareSaveFile();
    EXPECT_EQ(std::memcmp(G.saveSlots, file.data(), 700), 0);
    EXPECT_EQ(G.saveSlots[2].level, 0);
    EXPECT_EQ(G.setting.speedIndex, 0);
    EXPECT_EQ(dir_.Read("KTSAVE.BIN").size(), 700u) << "reading never changes the file";

    // A name without its terminator is cut at the end of its field.
    std::vector<uint8_t> bad = Pattern(2048, 3);
    // Slot 1's 32-byte place name has no terminator, so it reads back as 31 characters.
    std::memset(bad.data() + 512 + offsetof(MY_STATUS_ST, placeName), 'P', 32);
    dir_.Write("KTSAVE.BIN", bad);
    PrepareSaveFile();
    EXPECT_EQ(std::string(G.saveSlots[1].placeName), std::string(31, 'P'));
}

// Only bytes 512 to 1023 may change. The other slots and the settings were read from this same
// file, so writing them back reproduces the old bytes.
TEST_F(SaveFileTest, SavingSlot1ChangesOnlyItsBytes) {
    const std::vector<uint8_t> old = Pattern(2048, 5);
    dir_.Write("KTSAVE.BIN", old);
    PrepareSaveFile();
    MY_STATUS_ST mine;
    std::memset(&mine, 0x42, sizeof mine);
    // Terminators at the field ends, so reading back does not cut the names.
    mine.weaponName[15] = mine.armourName[15] = mine.placeName[31] = 0;
    G.saveSlots[1] = mine;
    WriteSaveFile();
    const std::vector<uint8_t> now = dir_.Read("KTSAVE.BIN");
    ASSERT_EQ(now.size(), 2048u);
    const uint8_t* mineBytes = reinterpret_cast<const uint8_t*>(&mine);
    for (size_t i = 0; i < now.size(); ++i) {
        ASSERT_EQ(now[i], i >= 512 && i < 1024 ? mineBytes[i - 512] : old[i]) << "byte " << i;
    }
    // The save goes through KTSAVE.BIN.tmp, and no temporary file is left after a successful save.
    EXPECT_FALSE(FileExists(dir_.File("KTSAVE.BIN.tmp")));

    // The next run reads the slots back byte for byte, reserved ranges too.
    MY_STATUS_ST saved[3];
    std::memcpy(saved, G.saveSlots, sizeof saved);
    // A new headless start stands in for the next run, reading the file into empty state.
    zqtest::StartHeadless();
    dir_.Use();
    PrepareSaveFile();
    EXPECT_EQ(std::memcmp(G.saveSlots, saved, sizeof saved), 0);
}

// Entries 0 to 2 of kRenamedItems are weapons and 3 to 5 are armours. Each slot holds an old name
// of each kind and must read back under its present name.
TEST_F(SaveFileTest, ASaveOfTheFirstReleaseWearsRenamedGearUnderItsPresentName) {
    // Three weapons and three armours were renamed: one of each per slot.
    MY_STATUS_ST slots[3] = {};
    for (int s = 0; s < 3; ++s) {
        slots[s].level = 20 + s;
        std::strcpy(slots[s].weaponName, SJ(kRenamedItems[s].before));
        std::strcpy(slots[s].armourName, SJ(kRenamedItems[s + 3].before));
    }
    std::vector<uint8_t> file(2048, 0);
    std::memcpy(file.data(), slots, sizeof slots);
    dir_.Write("KTSAVE.BIN", file);
    PrepareSaveFile();
    for (int s = 0; s < 3; ++s) {
        EXPECT_STREQ(G.saveSlots[s].weaponName, SJ(kRenamedItems[s].now)) << s;
        EXPECT_STREQ(G.saveSlots[s].armourName, SJ(kRenamedItems[s + 3].now)) << s;
        EXPECT_EQ(G.saveSlots[s].level, 20 + s);
    }
    EXPECT_EQ(dir_.Read("KTSAVE.BIN"), file) << "the file changes with the next save, not on reading";
}

// A file of slots only (1536 bytes) grows to 2048 when the settings are written, and the slots
// stay as they were.
TEST_F(SaveFileTest, SettingsOnA1536ByteFileAreAppended) {
    const std::vector<uint8_t> slots = Pattern(1536, 9);
    dir_.Write("KTSAVE.BIN", slots);
    PrepareSaveFile();
    G.setting.speedIndex = 3;
    G.setting.easyMode = 1;
    WriteSettings();
    const std::vector<uint8_t> now = dir_.Read("KTSAVE.BIN");
    ASSERT_EQ(now.size(), 2048u);
    EXPECT_TRUE(std::equal(slots.begin(), slots.end(), now.begin()));
    EXPECT_EQ(std::memcmp(now.data() + 1536, &G.setting, 512), 0);
}

// Bytes after 2048 (52 of them here) survive both a settings write and a slot write.
TEST_F(SaveFileTest, BothWritesKeepBytesAfter2048) {
    const std::vector<uint8_t> old = Pattern(2100, 1);
    dir_.Write("KTSAVE.BIN", old);
    PrepareSaveFile();
    WriteSettings();
    WriteSaveFile();
    const std::vector<uint8_t> now = dir_.Read("KTSAVE.BIN");
    ASSERT_EQ(now.size(), 2100u);
    EXPECT_TRUE(std::equal(old.begin() + 2048, old.end(), now.begin() + 2048));
}

// Thrown from the rename step to stop the save partway, as if the program stopped.
struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};

// Once the temporary file is written, the rename throws. KTSAVE.BIN must still hold the old bytes,
// and the next start removes the leftover .tmp.
TEST_F(SaveFileTest, AStopBetweenWriteAndRenameKeepsTheLastSaveForTheNextStart) {
    const std::vector<uint8_t> old = Pattern(2048, 11);
    dir_.Write("KTSAVE.BIN", old);
    PrepareSaveFile();
    std::memset(&G.saveSlots[0], 0x33, 512);
    const FileOps stop{SystemFileOps().writeAll,
                       [](const std::string&, const std::string&) -> bool { throw Stopped(); }};
    SetFileOps(&stop);
    EXPECT_THROW(WriteSaveFile(), Stopped);
    SetFileOps(nullptr);
    EXPECT_EQ(dir_.Read("KTSAVE.BIN"), old);

    // The next run starts from the old file and clears the leftover.
    zqtest::StartHeadless();
    dir_.Use();
    PrepareSaveFile();
    EXPECT_EQ(std::memcmp(G.saveSlots, old.data(), 512), 0);
    EXPECT_FALSE(FileExists(dir_.File("KTSAVE.BIN.tmp")));
}

// Each write fails after 0 to 2047 bytes and the last one succeeds. A failed write must leave the
// old file in place, and across all 2048 failures the player sees a single box.
TEST_F(SaveFileTest, AFailingWriteAfterAnyByteCountLeavesOldOrNewNeverAMix) {
    const std::vector<uint8_t> old = Pattern(2048, 13);
    dir_.Write("KTSAVE.BIN", old);
    PrepareSaveFile();
    std::memset(&G.saveSlots[2], 0x55, 512);
    // Static, so the captureless lambda can read the limit that the loop changes.
    static size_t limit;
    // Writes the first `limit` bytes without flushing them to disk (2049
    // flushes would only make the test slow) and fails if that was not all.
    const FileOps failing{[](const std::string& p, const uint8_t* d, size_t n) {
                              std::ofstream(p, std::ios::binary)
                                  .write(reinterpret_cast<const char*>(d),
                                         static_cast<std::streamsize>(std::min(n, limit)));
                              return n <= limit;
                          },
                          SystemFileOps().rename};
    // The expected new file: the three slots, then the settings.
    std::vector<uint8_t> saved(2048);
    std::memcpy(saved.data(), G.saveSlots, 1536);
    std::memcpy(saved.data() + 1536, &G.setting, 512);
    SetFileOps(&failing);
    for (limit = 0; limit <= 2048; ++limit) {
        WriteSaveFile();
        ASSERT_EQ(dir_.Read("KTSAVE.BIN"), limit < 2048 ? old : saved) << "write failing after " << limit;
    }
    EXPECT_EQ(FailureBoxes(), 1u);
}

// The save folder does not exist. The first start shows one box and leaves the slots empty, later
// writes add no box and create no file, and play keeps the values in memory.
TEST_F(SaveFileTest, AFolderWithoutRoomForTheFileTellsThePlayerOnceAndPlaysOn) {
    const std::string missing = dir_.path() + "missing/";
    // snprintf keeps the path within appDir's fixed size.
    std::snprintf(G.appDir, sizeof G.appDir, "%s", missing.c_str());
    PrepareSaveFile();
    EXPECT_EQ(FailureBoxes(), 1u);
    for (const MY_STATUS_ST& slot : G.saveSlots) EXPECT_EQ(slot.level, 0);

    G.saveSlots[1].level = 4;
    WriteSaveFile();
    WriteSettings();
    EXPECT_EQ(FailureBoxes(), 1u);
    EXPECT_EQ(G.saveSlots[1].level, 4) << "the game goes on with what it holds";
    EXPECT_FALSE(FileExists(missing + "KTSAVE.BIN"));
}

}  // namespace
