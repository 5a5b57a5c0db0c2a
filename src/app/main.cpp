// Program entry: options, the platform, the one form, and its message loop.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop/desktop_start.h"
#include "app/dump_state.h"
#include "app/frame_tick.h"
#include "app/options.h"
#include "app/startup.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/os/os.h"
#include "platform/screenshot.h"

namespace {

std::string ExecutablePath(const std::string& argv0) {
    const std::string path = zq_os::ExecutablePath();
    return path.empty() ? argv0 : path;
}

int Run(const Options& opt) {
    std::string error;
    PlatformOptions platform = opt.platform;
    // The media log names sound files relative to the game's own folder.
    platform.dataDir = opt.dataDir;
    // Fonts shipped beside the data (the Windows zip carries its own) come
    // before the system's.
    if (platform.fontDir.empty() && !opt.dataDir.empty())
        platform.fontDir = opt.dataDir + (opt.dataDir.back() == '/' ? "" : "/") + "fonts";
    if (!InitPlatform(platform, &error)) {
        zq_os::ShowFatalError(error);
        return 2;
    }
    CreateForm1();
    InstallFormHandlers();
    SetStartupDirectory(opt.dataDir);
    // The refusal is told by the start itself, so that a window shows its box.
    if (!SaveFolderInUse().empty()) Form1->OnShow = [] { FailStartup(SaveFolderInUse()); };

    Platform().Run(*Form1);

    if (!opt.dumpState.empty()) {
        std::ofstream out(zq_os::NativePath(opt.dumpState), std::ios::binary);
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
    // The arguments in UTF-8, whatever the system handed over.
    const std::vector<std::string> args = zq_os::StartProcess(argc, argv);
    std::vector<const char*> argp;
    for (const std::string& a : args) argp.push_back(a.c_str());
    argp.push_back(nullptr);

    Options opt;
    std::string error;
    if (!ParseOptions(static_cast<int>(args.size()), argp.data(), &opt, &error)) {
        zq_os::ShowFatalError(error + "\n\n" + UsageText());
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
        if (PrepareDesktop(&opt, ProgramDirectory(ExecutablePath(args.empty() ? "" : args[0])), &code))
            return code;
        return Run(opt);
    } catch (const std::exception& e) {
        // Anything that escapes a handler ends up here, shown and not crashed.
        zq_os::ShowFatalError(e.what());
        return 0;
    }
}
