/*
 * Runs the real game inside the bench process on the headless platform. GameFolder makes one
 * throw-away copy of the built data. StartGame brings the platform up once, then builds a fresh
 * form and game state and runs only the start sequence. Tick then advances one frame by raising
 * the tick limit. StartGame must succeed before Tick or Key are used.
 */
#include "game_session.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace zqbench {

namespace fs = std::filesystem;

const std::string& GameFolder() {
    // The lambda runs once per process, so an empty result from missing data or a failed mkdtemp
    // is kept and never retried.
    static const std::string folder = [] {
        const fs::path bin(ZQ_BIN_DIR);
        if (!fs::exists(bin / "KT.DAT") || !fs::exists(bin / "QZ.DAT")) return std::string();
        std::string tmpl = (fs::temp_directory_path() / "zq-bench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX of the buffer in place, which is why tmpl.data() is passed.
        if (!mkdtemp(tmpl.data())) return std::string();
        for (const char* name : {"KT.DAT", "QZ.DAT"}) fs::copy_file(bin / name, fs::path(tmpl) / name);
        for (const char* dir : {"pictures", "SE"})
            if (fs::exists(bin / dir)) fs::copy(bin / dir, fs::path(tmpl) / dir, fs::copy_options::recursive);
        // The trailing slash lets callers append file names directly, as in dir + "KT.DAT".
        return tmpl + "/";
    }();
    return folder;
}

bool StartGame() {
    static bool platformUp = false;
    if (!platformUp) {
        PlatformOptions opt;
        opt.headless = true;
        opt.hasClock = true;
        opt.clockSeconds = 1700000000;  // seeded draws repeat from run to run
        std::string error;
        if (!InitPlatform(opt, &error)) {
            std::fprintf(stderr, "headless platform: %s\n", error.c_str());
            return false;
        }
        platformUp = true;
    }
    if (GameFolder().empty()) return false;
    Platform().Reset();
    CreateForm1();
    ResetGameState();
    InstallFormHandlers();
    SetStartupDirectory(GameFolder());
    Platform().SetMaxTicks(0);  // the start sequence alone
    Platform().Run(*Form1);
    Form1->OnShow = nullptr;
    if (!StartupError().empty()) std::fprintf(stderr, "start-up: %s\n", StartupError().c_str());
    return StartupError().empty() && !Form1->closed;
}

void Tick() {
    // With a limit one past the ticks run so far, for example 41 after 40, Run stops after one
    // more frame.
    Platform().SetMaxTicks(Platform().Ticks() + 1);
    Platform().Run(*Form1);
}

void Key(int vk) { FormKeyDown(vk); }

}  // namespace zqbench
