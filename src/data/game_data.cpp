#include "data/game_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "data/files/file_io.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "data/player_bank.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace {

// Picture k of the data file and the control that shows it.
TImage* PictureControl(int k) {
    switch (k) {
        case 0:
            return &Form1->Image100;
        case 1:
            return &Form1->Image101;
        case 2:
            return &Form1->Image102;
        case 3:
            return &Form1->Image2;
        default:
            return &Form1->Image1;
    }
}

bool ReadGameFile(const char* name, size_t maxSize, std::vector<uint8_t>* out, std::string* error) {
    std::string why;
    if (!ReadFileBytes(std::string(G.appDir) + name, out, &why, maxSize)) {
        *error = std::string(name) + ": cannot be read (" + why + ")";
        return false;
    }
    return true;
}

}  // namespace

bool TryLoadGameData(std::string* error) {
    G.zoneNo = 0;
    G.scriptNo = 0;
    NewGame(0);

    // Everything is read and checked before any of it replaces what the game
    // holds, so a broken file leaves the previous data whole.
    std::vector<uint8_t> kt;
    // Files far over the largest the formats allow are refused before they
    // fill the memory; near misses get the format's own message.
    constexpr size_t kSlack = 1 << 20;
    constexpr size_t kLargestKtDat =
        kKtHeadSize + kKtPictureCount * static_cast<size_t>(kKtMaxPictureSize) + kKtScriptBlockSize;
    if (!ReadGameFile("KT.DAT", kLargestKtDat + kSlack, &kt, error)) return false;
    KtLayout layout;
    if (!SplitKtDat(kt.data(), kt.size(), &layout, error)) return false;
    if (!CheckQuestionCounts(layout.head, error)) return false;

    // The pictures are decoded straight from the bytes read.
    Picture pictures[kKtPictureCount];
    for (int k = 0; k < kKtPictureCount; ++k) {
        std::string why;
        if (!pictures[k].LoadBmp(kt.data() + layout.pictureOffset[k], layout.pictureSize[k], &why)) {
            *error = "KT.DAT: picture " + std::to_string(k + 1) + " is not a readable BMP (" + why + ")";
            return false;
        }
    }

    std::vector<uint8_t> qz;
    if (!ReadGameFile("QZ.DAT", kQuizBankSize + kSlack, &qz, error)) return false;
    std::vector<QUIZ_ST> bank(kQuizRecords);
    if (!DecodeQuizBank(qz, bank.data(), error)) return false;

    std::memcpy(&G.gameData, &layout.head, sizeof G.gameData);
    // Names are drawn with the C string functions; one that fills its field
    // is cut at the field's end rather than running into the next one.
    for (auto& name : G.gameData.itemName) name[sizeof name - 1] = 0;
    for (auto& enemy : G.gameData.enemy) enemy.name[sizeof enemy.name - 1] = 0;
    for (int k = 0; k < kKtPictureCount; ++k) {
        TImage* image = PictureControl(k);
        image->Picture = std::move(pictures[k]);
        image->Width = image->Picture.width;
        image->Height = image->Picture.height;
    }
    static_assert(sizeof G.scriptBlock == kKtScriptBlockSize);
    std::memcpy(G.scriptBlock, kt.data() + layout.scriptOffset, sizeof G.scriptBlock);
    std::memcpy(G.quizBank, bank.data(), sizeof G.quizBank);
    // A player's bank replaces the general questions just read, after every
    // load, so the questions never fall back to the standard ones mid-game.
    ApplyPlayerBank();
    return true;
}

void LoadGameData() {
    std::string error;
    if (TryLoadGameData(&error)) return;
    // The files were read once at start, so losing them mid-game leaves no
    // state to go back to; the game stops with the reason.
    std::fprintf(stderr, "zentoquest: %s\n", error.c_str());
    if (!Platform().Headless()) {
        Platform().MessageBox(Utf8ToSjis("ゲームデータを読み込めません。\n\n") + error, "ZENTO QUEST", false);
    }
    std::exit(2);
}
