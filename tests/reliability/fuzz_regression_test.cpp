// Every input that ever made a fuzz target fail is kept in
// fuzz/regressions/<target>/ and replayed here through the same entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "reliability/fuzz_entries.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// Pairs a folder under fuzz/regressions with the entry that replays one input. The entry returns
// "" when the input passes, else what broke.
struct Target {
    const char* dir;
    std::string (*entry)(const uint8_t*, size_t);
};

// Each element becomes one test case, named after its dir.
const Target kTargets[] = {{"kt_dat", zqfuzz::KtDat},
                           {"bmp", zqfuzz::Bmp},
                           {"quiz_bank", zqfuzz::QuizBank},
                           {"save_file", zqfuzz::SaveFile},
                           {"script", zqfuzz::Script},
                           {"bank_reader", zqfuzz::BankReader}};

class FuzzRegression : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegression, EveryKeptInputPasses) {
    const fs::path dir = fs::path(ZQ_SOURCE_DIR) / "fuzz" / "regressions" / GetParam().dir;
    // A missing folder fails the case instead of passing with nothing replayed.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int replayed = 0;
    for (const fs::directory_entry& file : fs::directory_iterator(dir)) {
        // Subfolders and .md notes are skipped; every other file is fed to the entry as raw bytes.
        if (!file.is_regular_file() || file.path().extension() == ".md") continue;
        std::ifstream in(file.path(), std::ios::binary);
        // The whole file is read in binary. An empty file yields size 0, and the entry still runs
        // on it.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // EXPECT rather than ASSERT, so one failing input does not hide the rest.
        EXPECT_EQ(GetParam().entry(bytes.data(), bytes.size()), "") << file.path().filename();
        ++replayed;
    }
    // Recorded in the test report; an empty folder gives 0 and still passes.
    RecordProperty("replayed", replayed);
    // The entries leave their own form behind; the next test starts afresh.
    zqtest::StartHeadless();
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.dir);
                         });

}  // namespace
