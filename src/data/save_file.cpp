#include "data/save_file.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "data/files/file_io.h"
#include "data/files/save_image.h"
#include "data/files/sjis.h"
#include "platform/form.h"
#include "platform/os/os.h"

namespace {

bool failureShown = false;
bool unreadAtStart = false;  // the file was there at start but could not be read
std::string saveDirectory;

// One message per run: a read-only folder would otherwise interrupt every
// save with the same box.
void ReportFailure(const std::string& why, const char* box) {
    std::fprintf(stderr, "zentoquest: %s\n", why.c_str());
    if (failureShown) return;
    failureShown = true;
    ShowMessage(SJ(box));
}

void ReportWriteFailure(const std::string& why) {
    ReportFailure(why, "セーブファイルに書き込めませんでした。");
}

// The file as it is now; a missing file counts as empty. False when it is
// there but cannot be read, or could not be read at start: writing over it
// then would lose slots the game never saw.
bool ReadOldFile(std::vector<uint8_t>* old) {
    const std::string path = SaveFilePath();
    std::string why;
    if (unreadAtStart) {
        ReportWriteFailure(path + ": could not be read at start, so it is left as it is");
        return false;
    }
    old->clear();
    if (!FileExists(path)) return true;
    if (ReadFileBytes(path, old, &why)) return true;
    ReportWriteFailure(why);
    return false;
}

bool Replace(const std::vector<uint8_t>& image) {
    std::string why;
    if (ReplaceFile(SaveFilePath(), image, &why)) return true;
    ReportWriteFailure(why);
    return false;
}

// Wears the item under its present name when the field holds a former one.
void Rename(char (&field)[16]) {
    for (const RenamedItem& r : kRenamedItems) {
        if (std::strcmp(field, SJ(r.before)) == 0) {
            std::memset(field, 0, sizeof field);
            std::strncpy(field, SJ(r.now), sizeof field - 1);
            return;
        }
    }
}

}  // namespace

const RenamedItem kRenamedItems[6] = {
    {42, "魔法のステッキ", "魔法の杖"},   {44, "ユーラシア剣", "帝国の剣"},
    {47, "聖剣ホシクダキ", "ホシクダキ"}, {51, "ゼントの法被", "ゼント法被"},
    {54, "雪国のコート", "防寒コート"},   {55, "ガラスのよろい", "ガラスの鎧"},
};

std::string SaveFilePath() { return SaveFolder() + "KTSAVE.BIN"; }

std::string SaveFolder() { return saveDirectory.empty() ? std::string(G.appDir) : saveDirectory; }

void SetSaveDirectory(const std::string& dir) { saveDirectory = dir; }

void ResetSaveFailureNotice() { failureShown = false; }

void PrepareSaveFile() {
    std::memset(G.saveSlots, 0, sizeof G.saveSlots);
    unreadAtStart = false;
    const std::string path = SaveFilePath();
    // A leftover from a run that stopped between writing and renaming; the
    // file itself still holds the last complete save.
    zq_os::RemoveFile(path + ".tmp");
    if (!FileExists(path)) Replace(SaveImageWithAll({}, G.saveSlots, G.setting));

    std::vector<uint8_t> file;
    std::string why;
    if (!ReadFileBytes(path, &file, &why)) {
        // Nothing on disk: play from memory. A file that is there but cannot
        // be read keeps its slots; the game will not write over it.
        if (FileExists(path)) {
            unreadAtStart = true;
            ReportFailure(why, "セーブファイルを読み込めませんでした。");
        }
        return;
    }
    ReadSaveImage(file, G.saveSlots, &G.setting);
    for (MY_STATUS_ST& slot : G.saveSlots) TidySaveSlot(&slot);
}

void TidySaveSlot(MY_STATUS_ST* slot) {
    // Names are drawn with the C string functions; one that fills its field
    // is cut at the field's end.
    slot->weaponName[sizeof slot->weaponName - 1] = 0;
    slot->armourName[sizeof slot->armourName - 1] = 0;
    slot->placeName[sizeof slot->placeName - 1] = 0;
    Rename(slot->weaponName);
    Rename(slot->armourName);
}

bool WriteSaveFile() {
    std::vector<uint8_t> old;
    return ReadOldFile(&old) && Replace(SaveImageWithAll(old, G.saveSlots, G.setting));
}

bool WriteSettings() {
    std::vector<uint8_t> old;
    return ReadOldFile(&old) && Replace(SaveImageWithSettings(old, G.setting));
}
