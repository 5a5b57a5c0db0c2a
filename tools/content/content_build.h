// Builds the game's data from a content folder: KT.DAT (head record, map
// pictures, icon and enemy sheets, script block) and the built-in pictures
// that live beside the program. Every problem is collected with its file
// and line before anything is written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "art.h"
#include "source_text.h"

struct BuildOptions {
    std::string world;        // folder with art/, maps/, tables/, scripts/
    std::string artFallback;  // a folder whose art/ files stand in for missing ones; may be empty
    int fanCount = 0;
    int generalCount = 0;
    bool ktOnly = false;  // only KT.DAT (a decompiled folder has no built-in pictures)
};

struct BuildResult {
    std::vector<uint8_t> ktDat;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;  // "hero0.bmp" and the rest
};

bool BuildContent(const BuildOptions& options, BuildResult* result, ErrorList* errors);

// Map 0 at 4 pixels a cell, each cell the average colour of its 16 x 16
// picture, reduced to 16 colours for the old map of the field menu.
Picture MakeOldMap(const Picture& map0);

// Where each built-in sheet keeps its cells.
constexpr int kSheetSize = 256;
constexpr int kIconSize = 32;
constexpr int kBossSize = 64;
constexpr int kFirstBoss = 61;
// The pictures of a consumable with none left sit in the places of icons 56..58.
constexpr int kNoneIconBase = 56;
