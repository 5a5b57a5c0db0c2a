/*
 * Keeps the map pictures in step with lasting world changes. StampTile copies one 16x16 tile from
 * the strip in Image99 into a map's picture. RepaintMapChanges redraws opened chests and, only
 * when reset is 0, also rolls a new encounter count and restores the saved zone. It then applies
 * each flag-driven change, writing new cell values into G.gameData.map as well as drawing them.
 */
#include "field/map_drawing.h"

#include "app/game_state.h"
#include "data/new_game.h"
#include "data/random.h"
#include "platform/form.h"
#include "present/screen.h"

namespace {

void StampTile(int32_t map, int32_t x, int32_t y, int tile) {
    // Coordinates or map numbers out of range are ignored without drawing anything.
    if (map < 0 || map > 2 || x < 0 || x > 63 || y < 0 || y > 63) return;
    MapPicture(map)->Canvas.CopyRect({16 * x, 16 * y, 16 * x + 16, 16 * y + 16}, Form1->Image99.Canvas,
                                     {16 * tile, 0, 16 * tile + 16, 16});
}

struct FlagChange {
    int flag, map, x, y;
    int newValue;  // -1 keeps the cell as it is
    int tile;
};

// Passages, the door and the figure that story flags change, in the order
// they are applied.
constexpr FlagChange kFlagChanges[] = {
    {1, 1, 7, 11, 4, 4},  {2, 1, 22, 8, 4, 4},   {3, 1, 12, 57, 4, 4}, {4, 1, 7, 45, 4, 4},
    {5, 1, 7, 50, 4, 4},  {6, 1, 7, 55, 4, 4},   {7, 2, 18, 44, 4, 3}, {8, 1, 50, 52, -1, 5},
    {11, 1, 52, 5, 4, 4}, {12, 1, 42, 11, 4, 4},
};

}  // namespace

// The tile index equals the map number, so each map uses its own opened-chest tile.
void StampChestTile(int32_t map, int32_t x, int32_t y) { StampTile(map, x, y, map); }

void RepaintMapChanges(int32_t reset) {
    if (reset == 0) {
        // Gives 22..39, counted down by AfterStep.
        G.encounterCount = Rand() % 18 + 22;
        G.zoneNo = G.myStatus.savedZone;
        for (int m = 0; m < 3; ++m) {
            for (int x = 0; x < 64; ++x) {
                for (int y = 0; y < 64; ++y) {
                    int8_t cell = static_cast<int8_t>(G.gameData.map[m][x][y]);
                    // Chest cells 97..122 index chestOpened 0..25; for example, cell 99 checks
                    // chestOpened[2].
                    if (cell >= 97 && cell <= 122 && G.myStatus.chestOpened[cell - 97] != 0)
                        StampChestTile(m, x, y);
                }
            }
        }
    }
    // The drained lake: the eight cells around its centre become walkable.
    if (TestFlag(0)) {
        for (int x = 21; x <= 23; ++x) {
            for (int y = 40; y <= 42; ++y) {
                if (x == 22 && y == 41) continue;
                // Clearing the top bit makes the cell walkable, because walking treats bit 0x80 as
                // blocked.
                G.gameData.map[0][x][y] &= 0x7F;
                StampTile(0, x, y, 3);
            }
        }
    }
    for (const FlagChange& c : kFlagChanges) {
        if (!TestFlag(c.flag)) continue;
        // For example, flag 1 sets map 1 cell (7,11) to 4 and draws tile 4; flag 8 leaves its cell
        // as it is and only draws tile 5 at (50,52).
        if (c.newValue >= 0) G.gameData.map[c.map][c.x][c.y] = static_cast<uint8_t>(c.newValue);
        StampTile(c.map, c.x, c.y, c.tile);
    }
}
