/*
 * Moves the hero across the field one cell at a time and decides what follows each step.
 * SceneField reads the latched key and either starts a step, opens the menu or examines. StartStep
 * checks the target cell and moves the hero's coordinates at once, then SceneWalk scrolls the view
 * 2 pixels per tick for 8 ticks, which is one 16-pixel tile. When the scroll ends, a pending warp
 * switches maps; otherwise AfterStep counts down the encounter counter according to the ground and
 * may pick an enemy through PickEnemy.
 */
#include "field/walk.h"

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/formulas.h"
#include "data/random.h"
#include "field/area_names.h"
#include "field/map_drawing.h"
#include "menu/status_window.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

// Enemies of each encounter zone; a random encounter takes one of the four.
constexpr int32_t kEncounterTable[11][4] = {
    {1, 1, 1, 2}, {1, 2, 2, 3},  {2, 3, 3, 4},     {3, 4, 4, 5},     {5, 6, 6, 7},     {9, 10, 11, 11},
    {6, 6, 7, 7}, {8, 9, 9, 10}, {13, 14, 15, 16}, {11, 11, 12, 13}, {15, 16, 16, 17},
};
// Code-5 ground brings enemies from its own row whatever the zone.
constexpr int32_t kCode5Row[4] = {13, 14, 15, 16};

// A cell outside the map counts as blocked (for walking) and as code 0.
bool InMap(int x, int y) { return x >= 0 && x < 64 && y >= 0 && y < 64; }

// Returning 0x80, the blocked bit, for outside cells keeps the hero inside the map.
int CellByte(int x, int y) { return InMap(x, y) ? G.gameData.map[G.mapNo][x][y] : 0x80; }

int HeroCell() { return CellByte(G.heroX, G.heroY); }

void StartStep(int dx, int dy) {
    int tx = G.heroX + dx, ty = G.heroY + dy;
    // Blocked: nothing happens and the key stays latched.
    if (CellByte(tx, ty) & 0x80) return;
    ChangeScene(SCENE_WALK, -1);
    G.stepDX = 2 * dx;
    G.stepDY = 2 * dy;
    G.stepTicks = 8;
    G.heroX = tx;
    G.heroY = ty;
    int cell = CellByte(tx, ty);
    // Cell 9 switches between maps 0 and 1, and cell 127 between maps 0 and 2; the warp happens
    // when the scroll ends.
    if (cell == 9) G.pendingWarp = 1;
    if (cell == 127) G.pendingWarp = 2;
    G.keyCode = 0;
    G.keyWait = 0;
}

int NeighbourCode(int x, int y) { return InMap(x, y) ? (G.gameData.map[G.mapNo][x][y] & 0x7F) : 0; }

void Examine() {
    int own = HeroCell();
    // Chest cells are 97..122; script cells 65..90 run scripts 32..57, for example cell 65 runs
    // script 32.
    if (own >= 97 && own <= 122) {
        ChangeScene(SCENE_TREASURE, SCENE_FIELD);
        return;
    }
    if (own >= 65 && own <= 90) {
        G.scriptNo = own - 33;
        ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
        return;
    }
    // Neighbour codes 16..47 run scripts 0..31, checked left, right, up, then down; the first
    // match wins.
    if (G.eventCooldown == 0) {
        const int around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& d : around) {
            int code = NeighbourCode(G.heroX + d[0], G.heroY + d[1]);
            if (code >= 16 && code <= 47) {
                G.scriptNo = code - 16;
                ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
                return;
            }
        }
    }
    if (G.mapNo == 0 && G.heroX == 22 && G.heroY == 43) {
        // At the lake spot, holding key item 10 uses it (event 1); otherwise the hint is shown
        // (event 3).
        G.eventNo = HasKeyItem(10) ? 1 : 3;
        ChangeScene(SCENE_EVENT, SCENE_FIELD);
        return;
    }
    if (G.mapNo == 1 && G.heroX == 12 && G.heroY == 58 && HasKeyItem(28)) {
        G.eventNo = 2;
        ChangeScene(SCENE_EVENT, SCENE_FIELD);
    }
}

// Kind 1 updates the place first, so the zone it sets is saved and then restored by
// RepaintMapChanges. Kind 2 repaints first, so the zone saved before the warp is restored, and
// UpdatePlace may then replace it.
void FinishWarp(int kind) {
    if (kind == 1) {
        G.mapNo = G.mapNo == 1 ? 0 : 1;
        G.pendingWarp = 0;
        UpdatePlace();
        RepaintMapChanges(0);
    } else {
        G.mapNo = G.mapNo == 2 ? 0 : 2;
        // Entering map 2 turns the ring off.
        if (G.mapNo == 2) G.ringActive = 0;
        G.pendingWarp = 0;
        RepaintMapChanges(0);
        UpdatePlace();
    }
    StopMusic();
    PlayMusic(1);
    DrawStatusWindow();
    PresentMap();
    ChangeScene(SCENE_FIELD, -1);
}

}  // namespace

void SceneField() {
    G.keyWait = 1;
    switch (G.keyCode) {
        case VK_DOWN:
            StartStep(0, 1);
            break;
        case VK_UP:
            StartStep(0, -1);
            break;
        case VK_LEFT:
            StartStep(-1, 0);
            break;
        case VK_RIGHT:
            StartStep(1, 0);
            break;
        case VK_ESCAPE:
            G.menuCursor = 0;
            ChangeScene(SCENE_MENU, SCENE_FIELD);
            G.keyCode = 0;
            G.keyWait = 0;
            break;
        case VK_SPACE:
        case VK_RETURN:
            G.keyCode = 0;
            G.keyWait = 0;
            Examine();
            break;
        default:
            break;  // any other key stays latched until the next replaces it
    }
}

void SceneWalk() {
    G.viewX += G.stepDX;
    G.viewY += G.stepDY;
    G.stepTicks -= 1;
    PresentMap();
    if (G.stepTicks > 0) return;
    // A warp is handled before AfterStep, so the warping step neither counts as a step nor moves
    // the encounter counter.
    if (G.pendingWarp == 1 || G.pendingWarp == 2) {
        FinishWarp(G.pendingWarp);
        return;
    }
    ChangeScene(AfterStep(), -1);
}

int32_t AfterStep() {
    MY_STATUS_ST& s = G.myStatus;
    s.steps += 1;
    // On map 2 the step is counted, but no encounter can happen.
    if (G.mapNo == 2) return SCENE_FIELD;  // no encounters in castles
    int cell = HeroCell();
    if (G.mapNo == 0) {
        switch (cell) {
            case 1:
            case 7:
                G.encounterCount -= 2;
                break;
            case 2:
                G.encounterCount -= 3;
                break;
            case 3:
            case 5:
                G.encounterCount -= 4;
                break;
            default:
                break;
        }
    } else if (G.mapNo == 1) {
        // For example, cell 7 in zone 10 on map 1 lowers the counter by 9 + 6 = 15.
        if (G.zoneNo == 10) G.encounterCount -= 9;
        if (cell == 4) G.encounterCount -= 3;
        if (cell == 6) G.encounterCount -= 5;
        if (cell == 7) G.encounterCount -= 6;
    }
    // With key item 9, one HP is restored on steps 4, 14, 24 and so on, but only when no encounter
    // is due this step.
    if (G.encounterCount >= 1 && HasKeyItem(9) && s.steps % 10 == 4) {
        s.hp += 1;
        if (s.maxHp < s.hp) s.hp = s.maxHp;
        DrawStatusWindow();
        PresentMap();
    }
    if (G.encounterCount <= 0) {
        // The next counter is 28..45, against 22..39 on entering a map.
        G.encounterCount = Rand() % 18 + 28;
        G.skillState = 0;
        PickEnemy(0);
        return G.enemyNo == kNoBattle ? SCENE_FIELD : SCENE_ENCOUNTER;
    }
    return SCENE_FIELD;
}

// Scripted battle numbers choose fixed enemies; other values leave enemyNo as it is. A scripted
// call, or any nonzero scriptedBattle, returns before the random pick.
void PickEnemy(int32_t scripted) {
    switch (G.scriptedBattle) {
        case 97:
            G.enemyNo = 61;
            break;
        case 99:
            G.enemyNo = 62;
            break;
        case 98:
            G.enemyNo = 63;
            break;
        case 1:
            G.enemyNo = 27;
            break;
        case 2:
            G.enemyNo = 25;
            break;
        case 3:
            G.enemyNo = 60;
            break;
        case 4:
            G.enemyNo = 24;
            break;
        case 5:
            G.enemyNo = 26;
            break;
        default:
            break;
    }
    if (scripted != 0 || G.scriptedBattle != 0) return;
    int r = Rand() % 4;
    // Zones outside 0..10 use row 0.
    int zone = (G.zoneNo >= 0 && G.zoneNo <= 10) ? G.zoneNo : 0;
    G.enemyNo = kEncounterTable[zone][r];
    int cell = HeroCell();
    if (cell == 5) G.enemyNo = kCode5Row[r];
    // Code-3 ground inside this rectangle of map 0 always gives enemy 10, overriding the table and
    // the code-5 row.
    if (G.mapNo == 0 && G.heroX >= 10 && G.heroX <= 27 && G.heroY >= 14 && G.heroY <= 30 && cell == 3)
        G.enemyNo = 10;
    // While the ring is active, an enemy of a lower level than the hero means no battle.
    if (G.gameData.enemy[G.enemyNo].level < G.myStatus.level && G.ringActive == 1) G.enemyNo = kNoBattle;
}
