/*
 * Starts play for hero 0..2 or from save slot 0..2, and reads and sets the 128 event flags in
 * G.myStatus. NewGame always reseeds and resets the position first; for n 3..5 it then copies a
 * slot, and for n 0..2 it builds a level-1 hero from kHeroStart and copies that hero's sprite into
 * Image3.
 */
#include "data/new_game.h"

#include <algorithm>
#include <cstring>

#include "app/game_state.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "field/map_drawing.h"
#include "platform/form.h"

namespace {

// Copies a text with its NUL into a fixed field, cut to fit; the bytes
// after the NUL keep what they held, as a plain string copy leaves them.
template <size_t N>
void CopyText(char (&field)[N], const char* text) {
    // N - 1 leaves room for the NUL: a 20-byte text into a 16-byte field keeps 15 bytes and puts
    // the NUL at index 15.
    const size_t len = std::min(std::strlen(text), N - 1);
    std::memcpy(field, text, len);
    field[len] = 0;
}

TImage* HeroSprite(int n) {
    switch (n) {
        case 0:
            return &Form1->Image50;
        case 1:
            return &Form1->Image51;
        default:
            return &Form1->Image52;
    }
}

}  // namespace

void NewGame(int32_t n) {
    SeedRandomFromClock();
    G.mapNo = 2;
    G.heroX = 54;
    G.heroY = 55;
    G.zoneNo = 0;
    G.ringActive = 0;
    CopyText(G.myStatus.placeName, SJ("ロゼレア城"));
    // Rand() % 18 gives 0..17, so the count lands in 28..45.
    G.encounterCount = Rand() % 18 + 28;

    // Values 3..5 load slots 0..2 whole, so the place name written above is replaced by the slot's
    // own.
    if (n >= 3 && n <= 5) {
        G.myStatus = G.saveSlots[n - 3];
        return;
    }
    if (n < 0 || n > 2) return;  // no such hero or slot: the record stays as it was

    MY_STATUS_ST& s = G.myStatus;
    s.level = 1;
    s.hero = static_cast<int16_t>(n);
    s.quizMode = 0;
    const HeroStart& start = kHeroStart[n];
    s.hp = s.maxHp = start.hp;
    s.mp = s.maxMp = start.mp;
    s.attack = start.attack;
    s.defence = start.defence;

    if (Form1 != nullptr) {
        TImage& sprite = Form1->Image3;
        if (sprite.Picture.width < 32 || sprite.Picture.height < 32) sprite.SetSize(32, 32);
        const TRect cell{0, 0, 32, 32};
        sprite.Canvas.CopyRect(cell, HeroSprite(n)->Canvas, cell);
    }

    s.exp = 0;
    s.zeroedOnDefeat = 0;
    s.questionsAsked = 0;
    s.questionsRight = 0;
    s.steps = 0;
    std::memset(s.itemCount, 0, sizeof s.itemCount);
    std::memset(s.keyItems, 0, sizeof s.keyItems);
    CopyText(s.weaponName, SJ("－－－－"));
    CopyText(s.armourName, SJ("－－－－"));
    std::memset(s.eventFlags, 0, sizeof s.eventFlags);
    std::memset(s.chestOpened, 0, sizeof s.chestOpened);
    std::memset(s.scriptProgress, 0, sizeof s.scriptProgress);
}

int32_t TestFlag(int32_t n) {
    if (n < 0 || n > 127) return 0;
    // Flags outside 0..127 read as 0; flag 10 is bit 2 of byte 1.
    return (G.myStatus.eventFlags[n / 8] >> (n % 8)) & 1;
}

void SetFlag(int32_t n, int32_t v) {
    if (n < 0 || n > 127) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
    if (v == 1) {
        G.myStatus.eventFlags[n / 8] |= bit;
        RepaintMapChanges(1);
    } else {
        G.myStatus.eventFlags[n / 8] &= static_cast<uint8_t>(~bit);
    }
}
