// The field menu: items, concentration, old map, star ring, save and quit.
#pragma once

#include <cstdint>

void SceneMenu();
void DrawMenuHelp(int32_t entry);
