// What the browser backend asks of the page around it (web/zentoquest.js).
#pragma once

namespace zq_platform {

// Hands the page back to the browser until its next animation frame.
void PageWaitFrame();
void PageToggleFullscreen();
// The first picture is on the canvas: the page hides its loading screen.
void PageFirstFrame();

}  // namespace zq_platform
