// The event-script interpreter: conversations, story pages and plot switches.
#pragma once

#include <cstdint>

void SceneScript();
void SelectPage();
int32_t RunScriptTick();
