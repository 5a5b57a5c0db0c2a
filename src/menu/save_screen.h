// The save screen inside the field menu, and continuing from a slot.
#pragma once

#include <cstdint>

void DrawSaveSlots();
// One tick of the save screen's steps 400..402 of the field menu.
void SaveScreenStep();
void LoadFromSlot(int32_t n);
