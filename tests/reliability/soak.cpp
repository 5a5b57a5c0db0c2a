#include "reliability/soak.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/platform_internal.h"
#include "reliability/fuzz_entries.h"

namespace zqfuzz {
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
std::string SoakFolder(const std::string& binDir) {
    std::string tmpl = (fs::temp_directory_path() / "zq_soak_XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) return {};
    const fs::path bin = fs::absolute(binDir);
    for (const char* name : {"KT.DAT", "QZ.DAT", "pictures", "SE"}) {
        // A link where the system makes one, else a copy.
        std::error_code ec;
        fs::create_symlink(bin / name, fs::path(tmpl) / name, ec);
        if (ec) fs::copy(bin / name, fs::path(tmpl) / name, fs::copy_options::recursive, ec);
    }
    return tmpl + "/";
}

bool StartGame(const std::string& dir) {
    std::string error;
    if (!zqfuzz::StartHeadlessPlatform(&error)) return false;
    Platform().Reset();
    Platform().SetMaxTicks(-1);
    CreateForm1();
    ResetGameState();
    PlatformLog() = PlatformRecord{};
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
    static const int kKeys[] = {VK_LEFT,  VK_UP,    VK_RIGHT,  VK_DOWN,  VK_LEFT,  VK_UP,
                                VK_RIGHT, VK_DOWN,  VK_LEFT,   VK_UP,    VK_RIGHT, VK_DOWN,
                                VK_SPACE, VK_SPACE, VK_RETURN, VK_SPACE, '1',      '2',
                                '3',      '4',      VK_ESCAPE, 'A',      VK_F4,    VK_NUMPAD0};
    return kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])];
}

}  // namespace

SoakResult Soak(const std::string& binDir, long ticks, uint32_t seed) {
    SoakResult result;
    const std::string dir = SoakFolder(binDir);
    if (dir.empty() || !StartGame(dir)) {
        result.broken = "the game does not start: " + StartupError();
        return result;
    }
    std::mt19937 rng(seed);
    std::map<int, long> ticksInScene;
    int lastKey = 0;
    for (long t = 0; t < ticks; ++t) {
        if (Form1->closed) {
            // The quit box answers OK headless and closes the game: start
            // again on the same folder, as a player would.
            ++result.restarts;
            if (!StartGame(dir)) {
                result.broken = "restart failed: " + StartupError();
                break;
            }
            lastKey = 0;
        }
        if (G.keyWait == 1 ? rng() % 2 == 0 : rng() % 64 == 0) {
            lastKey = RandomKey(rng);
            // A player who knows most answers, so that battles are also won
            // and the victory, level-up and story scenes get played.
            if (G.scene == SCENE_QUIZ && rng() % 4 != 0) lastKey = '1' + G.rightAnswer;
            FormKeyDown(lastKey);
        }
        const int64_t before = Platform().Ticks();
        Platform().SetMaxTicks(before + 1);
        Platform().Run(*Form1);
        result.ticks = t + 1;
        if (Form1->closed) continue;
        if (Platform().Ticks() != before + 1) {
            result.broken = "the frame timer stopped at tick " + std::to_string(t);
            break;
        }
        ++ticksInScene[G.scene];
        std::string broken = zqfuzz::CheckGameInvariants(lastKey);
        if (broken.empty() && G.scene != SCENE_TITLE) broken = CheckPlayInvariants();
        if (!broken.empty()) {
            result.broken = "tick " + std::to_string(t) + ", scene " + std::to_string(G.scene) +
                            ", subStep " + std::to_string(G.subStep) + ": " + broken;
            break;
        }
    }
    for (const auto& [scene, n] : ticksInScene) {
        result.scenes += (result.scenes.empty() ? "" : " ") + std::to_string(scene) + ":" + std::to_string(n);
    }
    fs::remove_all(dir);
    return result;
}

}  // namespace zqfuzz
