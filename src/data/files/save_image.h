// The save file KTSAVE.BIN as bytes: three 512-byte slots and the 512-byte
// settings block, and what each of the game's two writes makes of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/records.h"

constexpr size_t kSaveSlotCount = 3;
constexpr size_t kSaveSlotsSize = kSaveSlotCount * sizeof(MY_STATUS_ST);  // 1536
constexpr size_t kSaveSettingsOffset = kSaveSlotsSize;
constexpr size_t kSaveFileSize = kSaveSlotsSize + sizeof(SETTING_ST);  // 2048

// Reads a save file as far as it goes; whatever it lacks stays zero (empty
// slots, default settings). Bytes after 2048 are ignored.
void ReadSaveImage(const std::vector<uint8_t>& file, MY_STATUS_ST slots[kSaveSlotCount], SETTING_ST* setting);

// The file after a full save: slots and settings over the first 2048 bytes,
// anything the old file held after them kept.
std::vector<uint8_t> SaveImageWithAll(const std::vector<uint8_t>& old,
                                      const MY_STATUS_ST slots[kSaveSlotCount], const SETTING_ST& setting);

// The file after writing only the settings at offset 1536: the old bytes
// before it (zero-filled up to 1536 when the file is shorter), the settings,
// and anything the old file held after 2048.
std::vector<uint8_t> SaveImageWithSettings(const std::vector<uint8_t>& old, const SETTING_ST& setting);
