#include "support/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/game_state.h"
#include "data/save_file.h"
#include "platform/platform_internal.h"
#include "platform/screenshot.h"

namespace zqtest {

void StartHeadless() {
    // A test of the windowed backend may have replaced the platform.
    if (!zq_platform::PlatformReady() || !Platform().Headless()) {
        PlatformOptions opt;
        opt.headless = true;
        opt.hasClock = true;
        opt.clockSeconds = 1700000000;  // a fixed start so that seeded draws repeat
        std::string error;
        if (!InitPlatform(opt, &error)) {
            ADD_FAILURE() << "headless platform: " << error;
            std::abort();
        }
    }
    Platform().Reset();
    Platform().SetMaxTicks(-1);
    CreateForm1();
    ResetGameState();
    // The failed-save box comes once a run; every test is a run of its own,
    // also where the tests share one process (the Windows build runs them so).
    ResetSaveFailureNotice();
    PlatformLog() = PlatformRecord{};
}

bool Screenshot(const std::string& path) {
    Picture pic;
    ComposeScreen(*Form1, &pic);
    std::string error;
    return WritePng(pic, path, &error);
}

}  // namespace zqtest
