// Starting and stopping the platform: the replay read, the fonts made, the
// backend chosen and installed; at the end the backend gone and the audio
// closed.
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/os/os.h"
#include "platform/platform_internal.h"

using namespace zq_platform;

bool InitPlatform(const PlatformOptions& opt, std::string* error) {
    ShutdownPlatform();
    std::vector<InputEvent> replay;
    if (!opt.inputFile.empty()) {
        std::ifstream f(zq_os::NativePath(opt.inputFile), std::ios::binary);
        if (!f) {
            if (error) *error = "cannot read the input file " + opt.inputFile;
            return false;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        std::string why;
        if (!ParseInputFile(ss.str(), &replay, &why)) {
            if (error) *error = opt.inputFile + ": " + why;
            return false;
        }
    }
    SetDataDir(opt.dataDir);
    if (!CreateLabelFonts(opt.fontDir, error)) return false;
    Backend* backend = opt.headless ? MakeHeadlessBackend(opt, std::move(replay), error)
                                    : MakeSdlBackend(opt, std::move(replay), error);
    InstallBackend(backend);
    return backend != nullptr;
}

void ShutdownPlatform() {
    InstallBackend(nullptr);
    CloseAudio();
}
