// The save file as bytes, and replacing a file so that no crash or failed
// write leaves a mix of old and new contents.
#include "data/files/save_image.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "data/files/file_io.h"

namespace {

// Byte i is (i * 13 + salt) mod 256, so salt 1 starts 1, 14, 27; two different salts differ at
// every index, which lets a check tell which source each byte came from.
std::vector<uint8_t> Pattern(size_t n, uint8_t salt) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + salt);
    return v;
}

// Fills the three slots and the settings with the bytes Pattern(kSaveFileSize, salt) holds at the
// same file offsets: slots first, settings from kSaveSlotsSize. A written image can then be
// compared with that pattern directly.
void FillSlots(MY_STATUS_ST slots[3], SETTING_ST* setting, uint8_t salt) {
    const std::vector<uint8_t> p = Pattern(kSaveFileSize, salt);
    std::memcpy(slots, p.data(), kSaveSlotsSize);
    std::memcpy(setting, p.data() + kSaveSlotsSize, sizeof *setting);
}

}  // namespace

TEST(SaveImage, ReadingAShortFileLeavesTheRestZero) {
    MY_STATUS_ST slots[3];
    SETTING_ST setting;
    // The slots start full of nonzero pattern bytes. Slot 2's level byte at offset 1024 is (1024 *
    // 13 + 1) mod 256 = 1, so the zeros checked below can only come from the read clearing what
    // the file does not hold.
    FillSlots(slots, &setting, 1);
    // 600 bytes hold all of slot 0 and 88 bytes of slot 1; slot 2 and the settings lie wholly past
    // the end.
    std::vector<uint8_t> file(600, 0);
    // Each slot is 512 bytes with its level in the first byte.
    file[0] = 5;    // slot 0 level
    file[512] = 7;  // slot 1 level
    ReadSaveImage(file, slots, &setting);
    EXPECT_EQ(slots[0].level, 5);
    EXPECT_EQ(slots[1].level, 7);
    EXPECT_EQ(slots[2].level, 0);
    EXPECT_EQ(setting.speedIndex, 0);
    const std::vector<uint8_t> zeros(512, 0);
    // Checks all 512 bytes of the missing slot and of the settings block, not just one field.
    EXPECT_EQ(std::memcmp(&slots[2], zeros.data(), 512), 0);
    EXPECT_EQ(std::memcmp(&setting, zeros.data(), 512), 0);
}

TEST(SaveImage, FullWriteAndSettingsWriteKeepWhatTheyDoNotCover) {
    MY_STATUS_ST slots[3];
    SETTING_ST setting;
    FillSlots(slots, &setting, 99);
    // The image a full write of these slots and settings should produce, since FillSlots laid them
    // out from the same pattern.
    const std::vector<uint8_t> mine = Pattern(kSaveFileSize, 99);

    // Settings on a 1536-byte file: the old slots, then the settings block.
    const std::vector<uint8_t> slotsOnly = Pattern(1536, 3);
    // The input ends exactly where the settings block begins, so the output is that input followed
    // by the 512 settings bytes.
    std::vector<uint8_t> out = SaveImageWithSettings(slotsOnly, setting);
    ASSERT_EQ(out.size(), 2048u);
    EXPECT_TRUE(std::equal(slotsOnly.begin(), slotsOnly.end(), out.begin()));
    // Bytes 1536 to 2048 of the pattern are the ones FillSlots copied into setting.
    EXPECT_TRUE(std::equal(mine.begin() + 1536, mine.end(), out.begin() + 1536));

    // Settings on a 100-byte file: a zero gap up to 1536, as seeking past the end gives.
    out = SaveImageWithSettings(Pattern(100, 3), setting);
    ASSERT_EQ(out.size(), 2048u);
    EXPECT_TRUE(std::all_of(out.begin() + 100, out.begin() + 1536, [](uint8_t b) { return b == 0; }));

    // Both writes on a longer file keep the bytes after 2048.
    const std::vector<uint8_t> longer = Pattern(3000, 5);
    // Both writes run on the same 3000-byte input; neither may cut it to 2048 or drop its tail.
    for (const auto& o : {SaveImageWithSettings(longer, setting), SaveImageWithAll(longer, slots, setting)}) {
        ASSERT_EQ(o.size(), 3000u);
        EXPECT_TRUE(std::equal(longer.begin() + 2048, longer.end(), o.begin() + 2048));
        // In either case the settings region holds the new block.
        EXPECT_TRUE(std::equal(mine.begin() + 1536, mine.end(), o.begin() + 1536));
    }
    // With no old file at all, the full write is exactly the 2048-byte image and nothing more.
    out = SaveImageWithAll({}, slots, setting);
    EXPECT_EQ(out, mine);
}

class ReplaceFileTest : public ::testing::Test {
 protected:
    // mkdtemp replaces the XXXXXX in place, which needs the writable buffer std::string::data
    // gives, and returns nullptr if no folder could be made.
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zq_replace_XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/KTSAVE.BIN";
    }
    void TearDown() override {
        SetFileOps(nullptr);
        std::filesystem::remove_all(dir_);
    }
    std::vector<uint8_t> Contents() {
        std::vector<uint8_t> v;
        EXPECT_TRUE(ReadFileBytes(path_, &v, nullptr));
        return v;
    }
    std::string dir_, path_;
};

// The write that fails after a set number of bytes, as a full disk would.
size_t failAfter = 0;
// Writes only the first failAfter bytes to the given path and reports failure, leaving a partial
// file as a full disk would.
bool WriteThenFail(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(std::min(size, failAfter)));
    return false;
}

struct ProcessStopped : std::runtime_error {
    ProcessStopped() : std::runtime_error("stopped") {}
};
// Throws instead of renaming, so control leaves ReplaceFile after the new bytes were written but
// before they took the target's place.
bool StopBeforeRename(const std::string&, const std::string&) { throw ProcessStopped(); }

TEST_F(ReplaceFileTest, WriteReplacesTheWholeFileAndLeavesNoTemporary) {
    std::string err;
    ASSERT_TRUE(ReplaceFile(path_, Pattern(2048, 1), &err)) << err;
    // The second contents are shorter than the first; the check below shows no old byte survives
    // past 700, so the file is replaced rather than written over in place.
    ASSERT_TRUE(ReplaceFile(path_, Pattern(700, 2), &err)) << err;
    EXPECT_EQ(Contents(), Pattern(700, 2));
    EXPECT_FALSE(FileExists(path_ + ".tmp"));
}

TEST_F(ReplaceFileTest, AWriteFailingAfterAnyByteCountLeavesTheOldFile) {
    const std::vector<uint8_t> oldBytes = Pattern(2048, 1), newBytes = Pattern(2048, 2);
    std::string err;
    ASSERT_TRUE(ReplaceFile(path_, oldBytes, &err));
    const FileOps failing{WriteThenFail, SystemFileOps().rename};
    SetFileOps(&failing);
    // Tries every cut from 0 bytes up to all 2048, 2049 failing writes in all; after each one the
    // target must still hold the old bytes and the partial temporary must be gone.
    for (failAfter = 0; failAfter <= 2048; ++failAfter) {
        ASSERT_FALSE(ReplaceFile(path_, newBytes, &err));
        ASSERT_EQ(Contents(), oldBytes) << "after " << failAfter << " bytes";
        ASSERT_FALSE(FileExists(path_ + ".tmp"));
    }
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
}

TEST_F(ReplaceFileTest, StoppingBetweenWriteAndRenameLeavesTheOldFile) {
    const std::vector<uint8_t> oldBytes = Pattern(2048, 1);
    ASSERT_TRUE(ReplaceFile(path_, oldBytes, nullptr));
    const FileOps stopping{SystemFileOps().writeAll, StopBeforeRename};
    SetFileOps(&stopping);
    // The exception passes out of ReplaceFile unchanged.
    EXPECT_THROW(ReplaceFile(path_, Pattern(2048, 2), nullptr), ProcessStopped);
    SetFileOps(nullptr);
    // The new bytes went only to the temporary, so the target still holds the old ones.
    EXPECT_EQ(Contents(), oldBytes);
}

TEST_F(ReplaceFileTest, AFolderThatCannotBeWrittenFailsCleanly) {
    std::string err;
    // The missing folder is the parent, so even the temporary cannot be created; the error names
    // the temporary's path.
    EXPECT_FALSE(ReplaceFile(dir_ + "/missing/KTSAVE.BIN", Pattern(10, 1), &err));
    EXPECT_NE(err.find("missing/KTSAVE.BIN.tmp"), std::string::npos) << err;
}
