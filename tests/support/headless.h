// The headless platform as every engine test uses it: fonts loaded once, a
// fresh form and game state per test, and screenshots for looking at failures.
#pragma once

#include <string>

#include "platform/backend.h"
#include "platform/form.h"

namespace zqtest {

// Starts the headless platform once per process, then gives a fresh Form1
// (controls sized as the game expects), a reset game state, tick 0 and
// virtual time 0, no queued input, an empty PlatformLog() and the failed-save
// box not yet shown.
void StartHeadless();
// Composes the window's picture and writes it as PNG; false on failure.
bool Screenshot(const std::string& path);

}  // namespace zqtest
