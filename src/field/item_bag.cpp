/*
 * Puts chest items into the hero record: counted items, worn weapon and armour names, or key-item
 * places, and looks up item names from the loaded game data.
 */
#include "field/item_bag.h"

#include <cstring>

#include "app/game_state.h"

const char* ItemNameOf(int32_t n) {
    // Numbers outside the table give an empty string, so callers can still print the result.
    if (n < 0 || n > 63) return "";
    // The loader ends every name inside its field.
    return G.gameData.itemName[n];
}

namespace {

void Wear(char (&field)[16], int32_t n) {
    // The whole field is cleared first, so the copy, capped at 15 characters, always ends with a
    // zero.
    std::memset(field, 0, sizeof field);
    std::strncpy(field, ItemNameOf(n), sizeof field - 1);
}

int32_t* FirstPlaceHolding(int32_t item) {
    for (int32_t& place : G.myStatus.keyItems)
        if (place == item) return &place;
    return nullptr;
}

}  // namespace

void GiveChestItem(int32_t n) {
    MY_STATUS_ST& s = G.myStatus;
    if (n >= 1 && n <= 3) {
        int32_t& count = s.itemCount[n - 1];
        count += 1;
        // For example, a count of 9 goes to 10 and is capped back to 9.
        if (count > 9) count = 9;
    } else if (n >= 32 && n <= 47) {
        Wear(s.weaponName, n);
    } else if (n >= 48 && n <= 55) {
        Wear(s.armourName, n);
    } else if (n >= 4 && n <= 63) {
        // Only items 4..31 and 56..63 reach this branch; a place holding 0 is free.
        int32_t* place = FirstPlaceHolding(0);
        if (!place) place = FirstPlaceHolding(30);
        if (!place) place = FirstPlaceHolding(8);
        if (place) *place = n;
    }
    // 0 and numbers outside the item table give nothing.
}
