#include "menu/save_screen.h"

void DrawSaveSlots() {}
void SaveScreenStep() {}
void LoadFromSlot(int32_t) {}
