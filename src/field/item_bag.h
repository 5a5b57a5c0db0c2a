// Putting received items where they belong in the hero record.
#pragma once

#include <cstdint>

// Item name n, cut at its field's end; "" for numbers outside 0..63.
const char* ItemNameOf(int32_t n);
// Gives item n as a chest does: counted items rise (at most 9), a weapon or
// armour is worn at once, anything else goes into a free key-item place (when
// the bag is full it replaces the old map, else the compass, else it is lost).
void GiveChestItem(int32_t n);
