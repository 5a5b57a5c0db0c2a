#include "field/map_drawing.h"

void StampChestTile(int32_t, int32_t, int32_t) {}
void RepaintMapChanges(int32_t) {}
