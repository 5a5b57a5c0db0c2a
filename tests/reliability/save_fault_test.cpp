// The save file under every fault the disk or the machine can throw at a
// write: a write that fails after any byte count (once, or for good), a
// process stopped after any byte count or between the write and the rename,
// and a rename that fails. Afterwards the file holds the old or the new
// contents, never a mix, and the next start reads exactly that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "app/game_state.h"
#include "data/data_dir.h"
#include "data/files/file_io.h"
#include "data/files/save_image.h"
#include "data/save_file.h"
#include "support/headless.h"

namespace {

// Bytes that differ from place to place, with every slot's names ending
// inside their fields as the game writes them.
std::vector<uint8_t> Pattern(uint8_t salt) {
    std::vector<uint8_t> v(kSaveFileSize);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 31 + salt);
    for (size_t s = 0; s < kSaveSlotCount; ++s) {
        v[512 * s + offsetof(MY_STATUS_ST, weaponName) + 15] = 0;
        v[512 * s + offsetof(MY_STATUS_ST, armourName) + 15] = 0;
        v[512 * s + offsetof(MY_STATUS_ST, placeName) + 31] = 0;
    }
    return v;
}

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("process stopped") {}
};

enum class Fault {
    FailOnce,      // the write fails after `bytes`; the next save works again
    FailForGood,   // every write from now on fails after `bytes`
    StopMidWrite,  // the process dies after writing `bytes` of the temporary file
    StopBeforeRename,
    RenameFails,
};

struct Injected {
    static inline Fault fault;
    static inline size_t bytes;
    static inline int failuresLeft;

    static bool WriteAll(const std::string& path, const uint8_t* data, size_t size) {
        const bool faulty =
            (fault == Fault::FailOnce || fault == Fault::FailForGood || fault == Fault::StopMidWrite) &&
            failuresLeft != 0 && bytes < size;
        if (!faulty) return WriteUnsynced(path, data, size);
        WriteUnsynced(path, data, bytes);
        if (failuresLeft > 0) --failuresLeft;
        if (fault == Fault::StopMidWrite) throw Stopped();
        return false;
    }
    static bool Rename(const std::string& from, const std::string& to) {
        if (failuresLeft != 0 && fault == Fault::StopBeforeRename) {
            --failuresLeft;
            throw Stopped();
        }
        if (failuresLeft != 0 && fault == Fault::RenameFails) {
            --failuresLeft;
            return false;
        }
        return SystemFileOps().rename(from, to);
    }
    // Thousands of flushes to disk (of the file, and of the folder after a
    // rename) would only make the table slow; what is under test is which
    // bytes end up in which file.
    static bool WriteUnsynced(const std::string& path, const uint8_t* data, size_t size) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(out.flush());
    }
};

const FileOps kInjected{Injected::WriteAll, Injected::Rename};

// Which of the game's two writes is interrupted.
enum class Write { AllSlots, SettingsOnly };

class SaveFault : public ::testing::TestWithParam<std::tuple<Write, Fault>> {
 protected:
    void SetUp() override {
        zqtest::StartHeadless();
        dir_.Use();
        ResetSaveFailureNotice();
    }
    void TearDown() override { SetFileOps(nullptr); }

    // The next start: whatever the last run left in memory is gone, and the
    // start sequence prepares and reads the file.
    std::vector<uint8_t> NextStartReads() {
        SetFileOps(nullptr);
        std::memset(G.saveSlots, 0xA5, sizeof G.saveSlots);
        std::memset(&G.setting, 0xA5, sizeof G.setting);
        PrepareSaveFile();
        std::vector<uint8_t> seen(kSaveFileSize);
        std::memcpy(seen.data(), G.saveSlots, kSaveSlotsSize);
        std::memcpy(seen.data() + kSaveSettingsOffset, &G.setting, sizeof G.setting);
        return seen;
    }

    zqtest::DataDir dir_;
};

TEST_P(SaveFault, FileHoldsOldOrNewAndTheNextStartReadsIt) {
    const auto [write, fault] = GetParam();
    const std::vector<uint8_t> old = Pattern(7);
    // The byte counts only matter to the faults inside the write.
    const bool byByte =
        fault == Fault::FailOnce || fault == Fault::FailForGood || fault == Fault::StopMidWrite;
    const size_t last = byByte ? kSaveFileSize : 0;
    for (size_t bytes = 0; bytes <= last; ++bytes) {
        SCOPED_TRACE("fault after " + std::to_string(bytes) + " bytes");
        dir_.Write("KTSAVE.BIN", old);
        NextStartReads();
        // What the interrupted write would have made of the file.
        std::memset(&G.saveSlots[bytes % 3], static_cast<int>(0x40 + bytes % 64), 32);
        G.setting.speedIndex = static_cast<int32_t>(1 + bytes % 4);
        std::vector<uint8_t> fresh(kSaveFileSize);
        std::memcpy(fresh.data(), G.saveSlots, kSaveSlotsSize);
        std::memcpy(fresh.data() + kSaveSettingsOffset, &G.setting, sizeof G.setting);
        if (write == Write::SettingsOnly) std::copy_n(old.begin(), kSaveSlotsSize, fresh.begin());

        Injected::fault = fault;
        Injected::bytes = bytes;
        Injected::failuresLeft = fault == Fault::FailForGood ? -1 : 1;
        SetFileOps(&kInjected);
        bool stopped = false;
        try {
            write == Write::AllSlots ? WriteSaveFile() : WriteSettings();
        } catch (const Stopped&) {
            stopped = true;
        }
        const bool completed = byByte && bytes >= kSaveFileSize;
        const std::vector<uint8_t>& expected = completed ? fresh : old;
        ASSERT_EQ(dir_.Read("KTSAVE.BIN"), expected) << (stopped ? "stopped" : "returned");
        if (stopped) {
            // The next start finds the old file and clears what the stopped
            // run left behind.
            ASSERT_EQ(NextStartReads(), expected);
            ASSERT_FALSE(FileExists(dir_.File("KTSAVE.BIN.tmp")));
            continue;
        }
        ASSERT_FALSE(FileExists(dir_.File("KTSAVE.BIN.tmp"))) << "a failed write cleans up";
        // The player saves again: after a passing fault this one lands, after
        // a lasting one the file still holds the old save.
        write == Write::AllSlots ? WriteSaveFile() : WriteSettings();
        const bool lasting = fault == Fault::FailForGood && !completed;
        ASSERT_EQ(dir_.Read("KTSAVE.BIN"), lasting ? old : fresh) << "second save";
        ASSERT_EQ(NextStartReads(), lasting ? old : fresh);
    }
}

std::string SaveFaultName(const ::testing::TestParamInfo<std::tuple<Write, Fault>>& info) {
    static const char* const kWrites[] = {"AllSlots", "SettingsOnly"};
    static const char* const kFaults[] = {"FailOnce", "FailForGood", "StopMidWrite", "StopBeforeRename",
                                          "RenameFails"};
    return std::string(kWrites[static_cast<int>(std::get<0>(info.param))]) +
           kFaults[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFault,
                         ::testing::Combine(::testing::Values(Write::AllSlots, Write::SettingsOnly),
                                            ::testing::Values(Fault::FailOnce, Fault::FailForGood,
                                                              Fault::StopMidWrite, Fault::StopBeforeRename,
                                                              Fault::RenameFails)),
                         SaveFaultName);

// A save after a failed one must not be blocked by the leftover of a stopped
// run that the same run never cleared (no restart in between).
TEST(SaveFaultLeftover, AStaleTemporaryFileDoesNotStopTheNextSave) {
    zqtest::StartHeadless();
    zqtest::DataDir dir;
    dir.Use();
    dir.Write("KTSAVE.BIN", Pattern(3));
    PrepareSaveFile();
    dir.Write("KTSAVE.BIN.tmp", std::vector<uint8_t>(77, 0xEE));
    G.saveSlots[1].level = 9;
    WriteSaveFile();
    const std::vector<uint8_t> now = dir.Read("KTSAVE.BIN");
    ASSERT_EQ(now.size(), kSaveFileSize);
    EXPECT_EQ(now[512], 9);
    EXPECT_FALSE(FileExists(dir.File("KTSAVE.BIN.tmp")));
}

}  // namespace
