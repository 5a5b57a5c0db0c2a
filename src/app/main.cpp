// Program entry: options, the platform, the one form, and its message loop.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "app/desktop/desktop_start.h"
#include "app/dump_state.h"
#include "app/frame_tick.h"
#include "app/options.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace {

std::string ExecutablePath(const char* argv0) {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    return argv0 ? argv0 : "";
}

int Run(const Options& opt) {
    std::string error;
    PlatformOptions platform = opt.platform;
    // The media log names sound files relative to the game's own folder.
    platform.dataDir = opt.dataDir;
    if (!InitPlatform(platform, &error)) {
        std::fprintf(stderr, "zentoquest: %s\n", error.c_str());
        return 2;
    }
    CreateForm1();
    InstallFormHandlers();
    SetStartupDirectory(opt.dataDir);
    // The refusal is told by the start itself, so that a window shows its box.
    if (!SaveFolderInUse().empty()) Form1->OnShow = [] { FailStartup(SaveFolderInUse()); };

    Platform().Run(*Form1);

    if (!opt.dumpState.empty()) {
        std::ofstream out(opt.dumpState, std::ios::binary);
        out << DumpStateJson();
        if (!out) std::fprintf(stderr, "zentoquest: cannot write %s\n", opt.dumpState.c_str());
    }
    if (!opt.screenshot.empty()) {
        Picture shot;
        ComposeScreen(*Form1, &shot);
        if (!WritePng(shot, opt.screenshot, &error)) std::fprintf(stderr, "zentoquest: %s\n", error.c_str());
    }
    ShutdownPlatform();
    return StartupError().empty() ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, &opt, &error)) {
        std::fprintf(stderr, "zentoquest: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (opt.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("ZENTO QUEST %s\n", ZQ_VERSION);
        return 0;
    }
    try {
        // Data, save and config directories; the settings command ends here.
        int code = 0;
        if (PrepareDesktop(&opt, ProgramDirectory(ExecutablePath(argv[0])), &code)) return code;
        return Run(opt);
    } catch (const std::exception& e) {
        // Anything that escapes a handler ends up here, shown and not crashed.
        std::fprintf(stderr, "zentoquest: %s\n", e.what());
        return 0;
    }
}
