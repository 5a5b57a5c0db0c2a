// The whole game on the real data, played headless by random keys from a
// fixed seed through the title, the field, battles, menus and scripts, with
// the game's invariants checked after every tick. Every run plays 100 000
// ticks; ZQ_SOAK_TICKS sets another length (the long soak plays a million,
// under the sanitizers with zq_soak of the fuzz build).
#include "reliability/soak.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/headless.h"

namespace {

TEST(Soak, RandomKeysThroughTheWholeGameKeepEveryInvariant) {
    if (!std::filesystem::exists(std::string(ZQ_BIN_DIR) + "/KT.DAT")) GTEST_SKIP() << "no built data";
    const char* env = std::getenv("ZQ_SOAK_TICKS");
    const long ticks = env ? std::atol(env) : 100000;
    const zqfuzz::SoakResult r = zqfuzz::Soak(std::string(ZQ_BIN_DIR) + "/", ticks, 20240601);
    EXPECT_EQ(r.broken, "");
    EXPECT_EQ(r.ticks, ticks);
    RecordProperty("scenes", r.scenes);
    RecordProperty("restarts", r.restarts);
    std::printf("soak: %ld ticks, %d restarts, ticks per scene %s\n", r.ticks, r.restarts, r.scenes.c_str());
    // The soak leaves its own form behind; the next test starts afresh.
    zqtest::StartHeadless();
}

}  // namespace
