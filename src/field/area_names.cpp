/*
 * Names the hero's location and sets the encounter zone when the hero stands on one of the warp
 * cells in a fixed table. UpdatePlace scans the table for the row matching the hero's coordinates
 * and takes that row's name for the current map. It copies the name into the status record and, on
 * maps 0 and 1, takes the zone from the same row. Whenever the current map is 2 it also refills HP
 * and MP, and on every call it stores the zone so RepaintMapChanges(0) can restore it later.
 */
#include "field/area_names.h"

#include <cstdio>

#include "app/game_state.h"
#include "data/files/sjis.h"

namespace {

// A warp cell that joins map 0 to another map, and what each side is called.
// A null name means the warp has no side on that map.
struct Place {
    int x, y;
    const char* map0Name;
    // Map 2 has no zone column, so a warp onto map 2 leaves the zone as it was.
    int map0Zone;
    const char* map1Name;
    int map1Zone;
    const char* map2Name;
};

const Place kPlaces[] = {
    {56, 58, "バレンシア大陸", 0, nullptr, 0, "ロゼレア城"},
    {38, 56, "バレンシア大陸", 0, "エルドラ道", 1, nullptr},
    {37, 48, "ジパング", 2, "エルドラ道", 1, nullptr},
    {37, 51, "ジパング", 2, nullptr, 0, "加護島城"},
    {41, 51, "高地国", 2, "エルドラ道", 1, nullptr},
    {51, 43, "ジパング", 2, "ファラウェイ", 3, nullptr},
    {48, 49, "ジパング", 2, nullptr, 0, "夜間台国"},
    {19, 49, "アルカデア大陸", 4, "ファラウェイ", 3, nullptr},
    {7, 58, "アルカデア大陸", 4, nullptr, 0, "南端城アカパラ"},
    {14, 32, "アルカデア大陸", 4, nullptr, 0, "ホシディス城"},
    {22, 23, "アルカデア大陸", 4, "メリアンの洞窟", 5, nullptr},
    {40, 24, "アルカデア大陸", 4, "砂の海", 6, nullptr},
    {42, 8, "アルカデア大陸", 4, nullptr, 0, "ユーラシア城"},
    {32, 12, "アルカデア大陸", 4, "山奥の洞窟", 7, nullptr},
    {56, 5, "アルカデア大陸", 4, "極寒の地下道", 8, nullptr},
    {8, 17, "ツンドラ大陸", 8, "極寒の地下道", 8, nullptr},
    {14, 7, "ツンドラ大陸", 8, nullptr, 0, "壱月の村雨城"},
    {18, 7, "ツンドラ大陸", 8, "極寒の地下道", 8, nullptr},
    {20, 7, "ツンドラ大陸", 8, "極寒の地下道", 8, nullptr},
    {22, 6, "ツンドラ大陸", 8, "極寒の地下道", 8, nullptr},
    {30, 26, "アルカデア大陸", 4, nullptr, 0, "コイペヴ城"},
    {50, 19, "アルカデア大陸", 4, "水没魔道", 9, nullptr},
    {12, 55, "アルカデア大陸", 4, "最期の洞窟", 10, nullptr},
    {22, 41, "アルカデア大陸", 4, "最期の洞窟", 10, nullptr},
};

}  // namespace

void UpdatePlace() {
    for (const Place& p : kPlaces) {
        if (p.x != G.heroX || p.y != G.heroY) continue;
        // Map numbers above 2 get a null name, so no row matches on such a map.
        const char* name = G.mapNo == 0   ? p.map0Name
                           : G.mapNo == 1 ? p.map1Name
                           : G.mapNo == 2 ? p.map2Name
                                          : nullptr;
        // A row without a name on this map is skipped and the scan goes on; e.g. on map 1 the row
        // at (56,58) has a null name, so that cell changes nothing.
        if (!name) continue;
        std::snprintf(G.myStatus.placeName, sizeof G.myStatus.placeName, "%s", SJ(name));
        if (G.mapNo == 0) G.zoneNo = p.map0Zone;
        if (G.mapNo == 1) G.zoneNo = p.map1Zone;
        break;
    }
    // This runs whether or not a row matched, so every call made while on map 2 restores HP and
    // MP.
    if (G.mapNo == 2) {
        G.myStatus.hp = G.myStatus.maxHp;
        G.myStatus.mp = G.myStatus.maxMp;
    }
    // Stored even when no row matched, so an unchanged zone is saved again as it is.
    G.myStatus.savedZone = G.zoneNo;
}
