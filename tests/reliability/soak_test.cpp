// The whole game on the real data, played headless by random keys from a
// fixed seed through the title, the field, battles, menus and scripts, with
// the game's invariants checked after every tick. CI plays 100 000 ticks;
// ZQ_SOAK_TICKS sets another length (the long soak plays a million).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "reliability/fuzz_entries.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// What only a sound game state satisfies, beyond what any bytes must keep
// (zqfuzz::CheckGameInvariants): the hero's record in its ranges and the
// hero on a free cell.
std::string CheckPlayInvariants() {
    const MY_STATUS_ST& s = G.myStatus;
    char why[160] = "";
    if (s.level < 1 || s.level > 99)
        std::snprintf(why, sizeof why, "level %d", s.level);
    else if (s.hero < 0 || s.hero > 2)
        std::snprintf(why, sizeof why, "hero %d", s.hero);
    else if (s.hp < 0 || s.hp > s.maxHp)
        std::snprintf(why, sizeof why, "hp %d of %d", s.hp, s.maxHp);
    else if (s.mp < 0 || s.mp > s.maxMp)
        std::snprintf(why, sizeof why, "mp %d of %d", s.mp, s.maxMp);
    else if (s.exp < 0)
        std::snprintf(why, sizeof why, "exp %d", s.exp);
    if (*why) return why;
    for (int i = 0; i < 3; ++i) {
        if (s.itemCount[i] < 0 || s.itemCount[i] > 99) return "itemCount " + std::to_string(s.itemCount[i]);
    }
    for (int32_t item : s.keyItems) {
        if (item < 0 || item > 63) return "key item " + std::to_string(item);
    }
    if (G.zoneNo < 0 || G.zoneNo > 10) return "zone " + std::to_string(G.zoneNo);
    const bool battle = G.scene == SCENE_ENCOUNTER || G.scene == SCENE_QUIZ || G.scene == SCENE_ENEMY_TURN ||
                        G.scene == SCENE_VICTORY;
    if (battle && (G.enemyNo < 0 || G.enemyNo > 127)) return "enemy " + std::to_string(G.enemyNo);
    if (G.scene == SCENE_FIELD && (G.gameData.map[G.mapNo][G.heroX][G.heroY] & 0x80) != 0)
        return "hero on a blocked cell of map " + std::to_string(G.mapNo) + " at (" +
               std::to_string(G.heroX) + ", " + std::to_string(G.heroY) + ")";
    return {};
}

// The built data in a folder of its own, so that the saves the soak makes
// never touch the program's folder.
std::string SoakFolder() {
    char tmpl[] = "/tmp/zq_soak_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return {};
    const fs::path bin(ZQ_BIN_DIR);
    for (const char* name : {"KT.DAT", "QZ.DAT", "pictures", "SE"}) {
        std::error_code ec;
        fs::create_symlink(bin / name, fs::path(tmpl) / name, ec);
    }
    return std::string(tmpl) + "/";
}

bool StartGame(const std::string& dir) {
    zqtest::StartHeadless();
    Form1->OnShow = FormShow;
    Form1->OnKeyDown = FormKeyDown;
    Form1->Timer1.OnTimer = Timer1Timer;
    Form1->Timer2.OnTimer = Timer2Timer;
    SetStartupDirectory(dir);
    Platform().SetMaxTicks(0);
    Platform().Run(*Form1);
    Form1->OnShow = nullptr;
    return StartupError().empty() && !Form1->closed;
}

// A player who mostly walks and answers, sometimes confirms or goes back,
// and now and then presses a key nobody asked for.
int RandomKey(std::mt19937& rng) {
    static const int kKeys[] = {VK_LEFT, VK_UP,     VK_RIGHT, VK_DOWN,   VK_LEFT,   VK_UP, VK_RIGHT,
                                VK_DOWN, VK_SPACE,  VK_SPACE, VK_RETURN, '1',       '2',   '3',
                                '4',     VK_ESCAPE, 'A',      VK_F4,     VK_NUMPAD0};
    return kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])];
}

TEST(Soak, RandomKeysThroughTheWholeGameKeepEveryInvariant) {
    if (!fs::exists(fs::path(ZQ_BIN_DIR) / "KT.DAT")) GTEST_SKIP() << "no built data in " << ZQ_BIN_DIR;
    const char* env = std::getenv("ZQ_SOAK_TICKS");
    const long ticks = env ? std::atol(env) : 100000;
    const std::string dir = SoakFolder();
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(StartGame(dir)) << StartupError();

    std::mt19937 rng(20240601);
    std::map<int, long> ticksInScene;
    int restarts = 0, lastKey = 0;
    for (long t = 0; t < ticks; ++t) {
        if (Form1->closed) {
            // The quit box answers OK headless and closes the game: start
            // again on the same folder, as a player would.
            ++restarts;
            ASSERT_TRUE(StartGame(dir)) << StartupError();
            lastKey = 0;
        }
        if (G.keyWait == 1 ? rng() % 2 == 0 : rng() % 64 == 0) {
            lastKey = RandomKey(rng);
            FormKeyDown(lastKey);
        }
        const int64_t before = Platform().Ticks();
        Platform().SetMaxTicks(before + 1);
        Platform().Run(*Form1);
        if (Form1->closed) continue;
        ASSERT_EQ(Platform().Ticks(), before + 1) << "the frame timer stopped at tick " << t;
        ++ticksInScene[G.scene];
        std::string broken = zqfuzz::CheckGameInvariants(lastKey);
        if (broken.empty() && G.scene != SCENE_TITLE) broken = CheckPlayInvariants();
        ASSERT_EQ(broken, "") << "tick " << t << ", scene " << G.scene << ", subStep " << G.subStep;
    }
    std::string seen;
    for (const auto& [scene, n] : ticksInScene) seen += " " + std::to_string(scene) + ":" + std::to_string(n);
    RecordProperty("scenes", seen);
    RecordProperty("restarts", restarts);
    std::printf("soak: %ld ticks, %d restarts, ticks per scene%s\n", ticks, restarts, seen.c_str());
    fs::remove_all(dir);
}

}  // namespace
