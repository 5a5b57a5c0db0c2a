// A save file brought in from elsewhere (the page's import): is it a save,
// and what does each slot hold, read the way the game reads it at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SaveSlotView {
    bool used = false;
    int hero = 0, level = 0, map = 0, x = 0, y = 0;
    std::string heroName, place;  // UTF-8
};

// True when the bytes are a whole save whose filled slots put a known hero
// of a possible level on one of the maps, with names that read; else false
// with the reason (Japanese, UTF-8, naming the slot).
bool CheckSaveFile(const std::vector<uint8_t>& file, std::vector<SaveSlotView>* slots, std::string* reason);

// The same as JSON for the page: {"ok":true,"slots":[{"used":..}, ..]} or
// {"ok":false,"reason":".."}.
std::string CheckSaveFileJson(const std::vector<uint8_t>& file);
