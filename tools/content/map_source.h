// Map sources: a legend of symbols (tile, cell code, blocked), a 64 x 64
// grid and marks for chests, talk targets and step-on cells. Compiles into
// the cell bytes of one map and its 1024 x 1024 picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "art.h"
#include "source_text.h"

constexpr int kMapSize = 64;
constexpr int kTileSize = 16;
constexpr uint8_t kBlocked = 0x80;

struct MapSource {
    std::string file;
    uint8_t cell[kMapSize][kMapSize] = {};  // [x][y], as in GAME_DATA_ST
    int line[kMapSize][kMapSize] = {};      // the source line that made the cell
    Picture picture;                        // 1024 x 1024
};

void ParseMap(const std::string& file, const std::vector<std::string>& lines, const ArtFile& tiles,
              MapSource* out, ErrorList* errors);
