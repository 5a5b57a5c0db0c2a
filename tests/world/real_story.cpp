/*
 * Starts the real game without sound and records what the game's own code does to the world: for
 * each of 128 flags, the map cells its repaint changes; for each passage event 10 to 17, the flags
 * it sets; and the chest contents, enemy drops and gear bonuses. The original maps are copied into
 * map_ first. Every probe restores the live maps from that copy and clears all event flags, so no
 * probe sees another's effects. PageText reads a page straight from the script block and turns its
 * words into the text a player reads.
 */
#include "world/real_story.h"

#include <cstring>

#include "app/game_state.h"
#include "battle/formulas.h"
#include "data/files/sjis.h"
#include "field/map_drawing.h"
#include "field/map_event.h"
#include "world/autopilot.h"

namespace zqtest {

namespace {

// Little-endian read: bytes 01 00 00 00 give 1, whatever the host's byte order.
int32_t Read32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool RealStory::Load() {
    if (!game_.Start(CopyRealData())) {
        error_ = game_.error();
        return false;
    }
    G.setting.soundOff = 1;
    map_ = std::make_unique<uint8_t[]>(sizeof G.gameData.map);
    std::memcpy(map_.get(), G.gameData.map, sizeof G.gameData.map);
    auto restore = [&] {
        std::memcpy(G.gameData.map, map_.get(), sizeof G.gameData.map);
        std::memset(G.myStatus.eventFlags, 0, sizeof G.myStatus.eventFlags);
    };
    // What each flag does to the cells, as the game paints it.
    for (int f = 0; f < 128; ++f) {
        restore();
        // Sets exactly one flag: f = 10 sets bit 2 of byte 1.
        G.myStatus.eventFlags[f / 8] = static_cast<uint8_t>(1 << (f % 8));
        RepaintMapChanges(1);
        for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y)
                    if (G.gameData.map[m][x][y] != map_[m * 4096 + x * 64 + y])
                        world_.changes.push_back({f, m, x, y, G.gameData.map[m][x][y]});
    }
    // Which flag each passage event sets, as the game runs it.
    for (int e = 10; e <= 17; ++e) {
        restore();
        G.eventNo = e;
        G.subStep = 0;
        SceneEvent();
        // restore cleared every flag, so each set flag is credited to event e.
        for (int f = 0; f < 128; ++f)
            if (G.myStatus.eventFlags[f / 8] >> (f % 8) & 1) world_.eventFlags.push_back({e, f});
    }
    restore();
    // The lake and the locked door open with items, the robe and the holy
    // sword set theirs when their chests are opened.
    world_.fieldFlags = {0, 3, 32, 33};
    world_.chestItemFlags = {{50, 32}, {47, 33}};
    // The lake dries where the 勾玉 is used, the door opens with the key.
    world_.itemUses = {{0, 10}, {3, 28}};
    for (int k = 0; k < 26; ++k) world_.chestItems.push_back(G.gameData.chestContents[k]);
    for (const ENEMY_ST& e : G.gameData.enemy)
        if (e.name[0] != 0 && e.dropItem != 0) world_.dropItems.push_back(e.dropItem);
    for (int n = 0; n < 64; ++n) world_.gearBonus.push_back(GearBonus(n));
    // world_ points into map_, so it stays valid only while this RealStory lives, and later
    // changes to the live maps do not reach it.
    world_.map = reinterpret_cast<const uint8_t(*)[64][64]>(map_.get());
    world_.scripts = G.scriptBlock;
    return true;
}

std::string RealStory::PageText(int script, int32_t label) const {
    // Each script owns 32768 bytes: 63 label words, then 512-byte pages from offset 512. When
    // several labels match, the last one wins.
    const uint8_t* area = G.scriptBlock + 32768 * script;
    int index = -1;
    for (int i = 0; i < 63; ++i)
        if (Read32(area + 4 * i) == label) index = i;
    if (index < 0) return "";
    const uint8_t* p = area + 512 + 512 * index;
    std::string sjis, out;
    auto flush = [&] {
        out += SjisToUtf8(sjis);
        sjis.clear();
    };
    size_t pos = 0;
    // Ops 4, 5 and 9 take one word. The listed 12-byte ops are skipped, except that op 10 adds the
    // item named by the low six bits of its byte 5. Any other word is read as one two-byte Shift
    // JIS character.
    while (pos + 4 <= 512) {
        const int32_t op = Read32(p + pos);
        if (op == 0) break;
        if (op == 4 || op == 5 || op == 9) {
            flush();
            if (op == 4) out += "\n";
            if (op == 5) out += "\n\n";
            if (op == 9) out += "〈勇者〉";
            pos += 4;
            continue;
        }
        if (op == 3 || op == 6 || op == 7 || op == 8 || op == 10 || op == 11 || op == 12) {
            flush();
            if (op == 10) out += SjisToUtf8(G.gameData.itemName[p[pos + 5] & 63]);
            pos += 12;
            continue;
        }
        sjis += static_cast<char>(p[pos]);
        sjis += static_cast<char>(p[pos + 1]);
        pos += 2;
    }
    flush();
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace zqtest
