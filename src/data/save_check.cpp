/*
 * Checks an imported save the way the game would take it: only an image of exactly 2048 bytes
 * passes, each slot is read with ReadSaveImage and tidied with TidySaveSlot, and each filled slot
 * must hold hero 0..2, level 1..99, a spot on maps 0..2 within 64 by 64, and names that read as
 * Shift-JIS. The first bad slot stops the check with a Japanese reason; CheckSaveFileJson turns
 * the result into JSON for the page.
 */
#include "data/save_check.h"

#include <cstdio>

#include "app/game_state.h"
#include "data/files/save_image.h"
#include "data/files/sjis.h"
#include "data/save_file.h"

namespace {

const char* const kSlotNames[kSaveSlotCount] = {"ＤＡＴＡ－１", "ＤＡＴＡ－２", "ＤＡＴＡ－３"};

// A C string field as UTF-8; false when it is not Shift-JIS.
bool FieldText(const char* field, size_t size, std::string* out) {
    // Stops at the first NUL or at size bytes, so a field with no NUL is read whole.
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    bool ok = true;
    *out = SjisToUtf8(std::string(field, n), &ok);
    return ok;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

}  // namespace

bool CheckSaveFile(const std::vector<uint8_t>& file, std::vector<SaveSlotView>* slots, std::string* reason) {
    // On failure the list keeps the slots checked before the bad one, which is not added.
    slots->clear();
    // Unlike ReadSaveImage, which pads or cuts, an import must be exactly kSaveFileSize bytes.
    if (file.size() != kSaveFileSize) {
        *reason = "セーブファイルは " + std::to_string(kSaveFileSize) + " バイトですが、このファイルは " +
                  std::to_string(file.size()) + " バイトです。";
        return false;
    }
    MY_STATUS_ST read[kSaveSlotCount];
    SETTING_ST setting;
    ReadSaveImage(file, read, &setting);
    for (size_t i = 0; i < kSaveSlotCount; ++i) {
        MY_STATUS_ST& s = read[i];
        SaveSlotView v;
        // Level 0 marks an empty slot; it is listed as unused and skips every check.
        v.used = s.level != 0;
        const std::string name = kSlotNames[i];
        if (v.used) {
            // Tidied first, so the checks and the view see the names cut and renamed as the game
            // would see them.
            TidySaveSlot(&s);
            v.hero = s.hero;
            v.level = s.level;
            v.map = s.savedMap;
            v.x = s.savedX;
            v.y = s.savedY;
            if (s.hero < 0 || s.hero > 2) {
                *reason = name + " の主人公が壊れています。";
                return false;
            }
            if (s.level < 1 || s.level > 99) {
                *reason = name + " のレベル " + std::to_string(s.level) + " はありえません。";
                return false;
            }
            if (s.savedMap < 0 || s.savedMap > 2 || s.savedX < 0 || s.savedX > 63 || s.savedY < 0 ||
                s.savedY > 63) {
                *reason = name + " の場所が地図の外です。";
                return false;
            }
            std::string weapon, armour;
            if (!FieldText(s.placeName, sizeof s.placeName, &v.place) ||
                !FieldText(s.weaponName, sizeof s.weaponName, &weapon) ||
                !FieldText(s.armourName, sizeof s.armourName, &armour)) {
                *reason = name + " の名前の文字が読めません。";
                return false;
            }
            v.heroName = SjisToUtf8(HeroName(s.hero));
        }
        slots->push_back(v);
    }
    return true;
}

std::string CheckSaveFileJson(const std::vector<uint8_t>& file) {
    std::vector<SaveSlotView> slots;
    std::string reason;
    if (!CheckSaveFile(file, &slots, &reason)) return "{\"ok\":false,\"reason\":" + JsonString(reason) + "}";
    std::string out = "{\"ok\":true,\"slots\":[";
    for (size_t i = 0; i < slots.size(); ++i) {
        const SaveSlotView& v = slots[i];
        if (i) out += ",";
        out += "{\"used\":" + std::string(v.used ? "true" : "false");
        if (v.used) {
            out += ",\"hero\":" + JsonString(v.heroName) + ",\"level\":" + std::to_string(v.level) +
                   ",\"place\":" + JsonString(v.place) + ",\"map\":" + std::to_string(v.map) +
                   ",\"x\":" + std::to_string(v.x) + ",\"y\":" + std::to_string(v.y);
        }
        out += "}";
    }
    return out + "]}";
}
