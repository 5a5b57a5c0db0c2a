// On the desktop every file of the game is on disk from the start.
#include "platform/platform_internal.h"

namespace zq_platform {

bool LateFile(const std::string&) { return false; }
bool FetchLateFile(const std::string&) { return true; }
int64_t WaitedUs() { return 0; }

// The silent driver; it runs its own thread like a real device.
const char* HeadlessAudioDriver() { return "dummy"; }

}  // namespace zq_platform
