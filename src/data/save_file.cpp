#include "data/save_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "data/files/file_io.h"
#include "data/files/save_image.h"
#include "data/files/sjis.h"
#include "platform/form.h"

namespace {

bool failureShown = false;
std::string saveDirectory;

// One message per run: a read-only folder would otherwise interrupt every
// save with the same box.
void ReportWriteFailure(const std::string& why) {
    std::fprintf(stderr, "zentoquest: %s\n", why.c_str());
    if (failureShown) return;
    failureShown = true;
    ShowMessage(SJ("セーブファイルに書き込めませんでした。"));
}

std::vector<uint8_t> ReadOldFile() {
    std::vector<uint8_t> old;
    ReadFileBytes(SaveFilePath(), &old, nullptr);  // a missing file counts as empty
    return old;
}

void Replace(const std::vector<uint8_t>& image) {
    std::string why;
    if (!ReplaceFile(SaveFilePath(), image, &why)) ReportWriteFailure(why);
}

}  // namespace

std::string SaveFilePath() {
    return (saveDirectory.empty() ? std::string(G.appDir) : saveDirectory) + "KTSAVE.BIN";
}

void SetSaveDirectory(const std::string& dir) { saveDirectory = dir; }

void ResetSaveFailureNotice() { failureShown = false; }

void PrepareSaveFile() {
    std::memset(G.saveSlots, 0, sizeof G.saveSlots);
    const std::string path = SaveFilePath();
    // A leftover from a run that stopped between writing and renaming; the
    // file itself still holds the last complete save.
    std::remove((path + ".tmp").c_str());
    if (!FileExists(path)) Replace(SaveImageWithAll({}, G.saveSlots, G.setting));

    std::vector<uint8_t> file;
    if (!ReadFileBytes(path, &file, nullptr)) return;  // nothing on disk: play from memory
    ReadSaveImage(file, G.saveSlots, &G.setting);
    // Names are drawn with the C string functions; one that fills its field
    // is cut at the field's end.
    for (MY_STATUS_ST& slot : G.saveSlots) {
        slot.weaponName[sizeof slot.weaponName - 1] = 0;
        slot.armourName[sizeof slot.armourName - 1] = 0;
        slot.placeName[sizeof slot.placeName - 1] = 0;
    }
}

void WriteSaveFile() { Replace(SaveImageWithAll(ReadOldFile(), G.saveSlots, G.setting)); }

void WriteSettings() { Replace(SaveImageWithSettings(ReadOldFile(), G.setting)); }
