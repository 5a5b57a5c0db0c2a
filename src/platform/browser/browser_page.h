// What the browser backend asks of the page around it (web/zentoquest.js).
#pragma once

#include <string>

#include "platform/form.h"

namespace zq_platform {

// Hands the page back to the browser until its next animation frame.
void PageWaitFrame();
void PageToggleFullscreen();
// The first picture is on the canvas: the page hides its loading screen.
void PageFirstFrame();
// The next bank the page offered (its 問題集 button, a drop, the way back to
// the standard questions); false when none waits.
bool TakeOfferedBank(BankChoice* which, std::string* path);

}  // namespace zq_platform
