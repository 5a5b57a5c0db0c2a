#include "data/files/save_image.h"

#include <algorithm>
#include <cstring>

void ReadSaveImage(const std::vector<uint8_t>& file, MY_STATUS_ST slots[kSaveSlotCount],
                   SETTING_ST* setting) {
    uint8_t image[kSaveFileSize] = {};
    // An empty file has no data pointer, and memcpy must not get one even
    // for zero bytes.
    if (!file.empty()) std::memcpy(image, file.data(), std::min(file.size(), kSaveFileSize));
    std::memcpy(slots, image, kSaveSlotsSize);
    std::memcpy(setting, image + kSaveSettingsOffset, sizeof(SETTING_ST));
}

std::vector<uint8_t> SaveImageWithAll(const std::vector<uint8_t>& old,
                                      const MY_STATUS_ST slots[kSaveSlotCount], const SETTING_ST& setting) {
    std::vector<uint8_t> out(std::max(old.size(), kSaveFileSize), 0);
    std::copy(old.begin(), old.end(), out.begin());
    std::memcpy(out.data(), slots, kSaveSlotsSize);
    std::memcpy(out.data() + kSaveSettingsOffset, &setting, sizeof(SETTING_ST));
    return out;
}

std::vector<uint8_t> SaveImageWithSettings(const std::vector<uint8_t>& old, const SETTING_ST& setting) {
    // Writing past the end of a short file leaves a zero-filled gap before
    // the settings, as a seek beyond the end does.
    std::vector<uint8_t> out(std::max(old.size(), kSaveFileSize), 0);
    std::copy(old.begin(), old.end(), out.begin());
    std::memcpy(out.data() + kSaveSettingsOffset, &setting, sizeof(SETTING_ST));
    return out;
}
