/*
 * Runs the real game headless inside the test process. NewTempFolder makes temporary folders and
 * records them in a function-local Copies object, whose destructor deletes them when the program
 * exits. CopyExampleData fills one of these folders with the example world. GameDriver::Start runs
 * only the start sequence, with no ticks allowed. Tick raises the platform's tick limit by one so
 * that exactly one frame runs. Ticks, Press and RunUntilScene are loops over Tick that stop early
 * once Form1 closes.
 */
#include "support/game_driver.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "support/headless.h"

namespace zqtest {

namespace {

// The folders go when the test program ends (one test natively, all of them
// in the Windows build), so that runs do not fill the temporary folder.
struct Copies {
    std::vector<std::string> dirs;
    ~Copies() {
        for (const std::string& d : dirs) {
            std::error_code ec;
            std::filesystem::remove_all(d, ec);
        }
    }
};

}  // namespace

std::string NewTempFolder(const std::string& prefix) {
    // Built on the first call and destroyed at program exit, which removes every folder handed
    // out.
    static Copies copies;
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // Aborts rather than return a path that was never created.
    if (!mkdtemp(tmpl.data())) std::abort();
    copies.dirs.push_back(tmpl);
    return tmpl;
}

std::string CopyExampleData() {
    namespace fs = std::filesystem;
    const std::string tmpl = NewTempFolder("zq-game");
    fs::copy(ZQ_EXAMPLE_DATA_DIR, tmpl, fs::copy_options::recursive);
    // Any save in the example is removed, so the game starts as a first run.
    fs::remove(fs::path(tmpl) / "KTSAVE.BIN");
    return tmpl + "/";
}

bool GameDriver::Start(const std::string& dir) {
    StartHeadless();
    InstallFormHandlers();
    SetStartupDirectory(dir);
    // The start sequence alone: no tick may run yet.
    Platform().SetMaxTicks(0);
    Platform().Run(*Form1);
    Form1->OnShow = nullptr;
    error_ = StartupError();
    return error_.empty() && !Form1->closed;
}

void GameDriver::Tick() {
    // Ticks() counts every frame run so far, so the limit sits one past it: at tick 10 the limit
    // is 11, and Run returns after one frame.
    Platform().SetMaxTicks(Platform().Ticks() + 1);
    Platform().Run(*Form1);
}

void GameDriver::Ticks(int n) {
    for (int i = 0; i < n && !Form1->closed; ++i) Tick();
}

bool GameDriver::Press(int key, int limit) {
    for (int i = 0; i < limit && !Form1->closed; ++i) {
        // A key is given only while the game waits for one. Every frame run before that counts
        // against limit.
        if (G.keyWait == 1) {
            FormKeyDown(key);
            Tick();
            return true;
        }
        Tick();
    }
    return false;
}

bool GameDriver::RunUntilScene(int scene, int limit) {
    for (int i = 0; i < limit && !Form1->closed; ++i) {
        // The scene is checked before each tick, so a scene already reached returns true without a
        // frame. The check after the loop covers the last tick.
        if (G.scene == scene) return true;
        Tick();
    }
    return G.scene == scene;
}

}  // namespace zqtest
