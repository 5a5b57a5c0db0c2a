/*
 * Reads the save file, or starts from a zeroed image of the save's size when there is none, and
 * decodes its slots and settings. It then changes only the fields the change names and writes the
 * image back with just the settings block replaced.
 */
#include "app/desktop/settings_command.h"

#include <cstdint>
#include <vector>

#include "data/files/file_io.h"
#include "data/files/save_image.h"

bool ApplySettingsCommand(const std::string& path, const SettingsChange& change, std::string* report,
                          std::string* error) {
    std::vector<uint8_t> old;
    if (FileExists(path)) {
        // The save is small; a huge file there is not ours to rewrite.
        if (!ReadFileBytes(path, &old, error, 1 << 20)) return false;
    } else {
        old.assign(kSaveFileSize, 0);  // what the first start writes
    }
    MY_STATUS_ST slots[kSaveSlotCount];
    SETTING_ST setting{};
    ReadSaveImage(old, slots, &setting);
    // A field left at -1 keeps the value it was read with. soundOn is stored inverted, so "on"
    // writes soundOff 0.
    if (change.soundOn >= 0) setting.soundOff = change.soundOn ? 0 : 1;
    if (change.speed >= 0) setting.speedIndex = change.speed;
    if (change.easy >= 0) setting.easyMode = change.easy ? 1 : 0;
    if (!ReplaceFile(path, SaveImageWithSettings(old, setting), error)) return false;
    *report = "wrote the settings of " + path + ": sound " + (setting.soundOff ? "off" : "on") + ", speed " +
              std::to_string(setting.speedIndex) + ", easy " + (setting.easyMode ? "on" : "off") + "\n";
    return true;
}
