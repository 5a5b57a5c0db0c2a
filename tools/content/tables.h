// Tables as TSV: item names, chest contents and enemy records, with the
// limits the game's records and formulas put on them.
#pragma once

#include <string>
#include <vector>

#include "data/records.h"
#include "source_text.h"

struct Tables {
    char itemName[64][32] = {};
    bool itemDefined[64] = {};
    int8_t chestContents[32] = {};
    bool chestDefined[26] = {};
    ENEMY_ST enemy[128] = {};
    bool enemyDefined[128] = {};
};

void ParseItems(const std::string& file, const std::vector<std::string>& lines, Tables* out,
                ErrorList* errors);
void ParseChests(const std::string& file, const std::vector<std::string>& lines, Tables* out,
                 ErrorList* errors);
void ParseEnemies(const std::string& file, const std::vector<std::string>& lines, Tables* out,
                  ErrorList* errors);

std::string WriteItems(const GAME_DATA_ST& head);
std::string WriteChests(const GAME_DATA_ST& head);
std::string WriteEnemies(const GAME_DATA_ST& head);
