// The windowed backend: an SDL2 window with sharp whole-factor scaling, real
// audio, and the message loop that fires the timers on wall-clock time.
#include "platform/platform_internal.h"

namespace zq_platform {

Backend* MakeSdlBackend(const PlatformOptions&, std::vector<InputEvent>, std::string* error) {
    if (error) *error = "the windowed backend is not built yet; run with --headless";
    return nullptr;
}

}  // namespace zq_platform
