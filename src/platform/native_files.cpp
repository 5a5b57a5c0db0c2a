// On the desktop every file of the game is on disk from the start.
#include "platform/platform_internal.h"

namespace zq_platform {

bool FetchMediaFile(const std::string&) { return true; }

}  // namespace zq_platform
