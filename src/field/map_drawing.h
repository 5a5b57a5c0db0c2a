// Lasting changes of the world stamped into the map cells and pictures.
#pragma once

#include <cstdint>

void StampChestTile(int32_t map, int32_t x, int32_t y);
void RepaintMapChanges(int32_t reset);
