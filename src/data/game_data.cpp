#include "data/game_data.h"

// Placeholder until the loader lands.
bool TryLoadGameData(std::string* error) {
    *error = "KT.DAT: loader not built yet";
    return false;
}
void LoadGameData() {}
