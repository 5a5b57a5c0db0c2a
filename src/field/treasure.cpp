/*
 * Runs the chest-opening scene in steps: it announces the chest, waits for Enter or Space, then
 * looks up the chest from the cell under the hero. It gives the contents only once, stamps the
 * opened tile, waits again and returns to the field. Opened chests are marked in chestOpened, so
 * opening one again reports it empty, and RepaintMapChanges reads the same array to redraw chests
 * after a map change.
 */
#include "field/treasure.h"

#include <cstdio>

#include "app/game_state.h"
#include "app/key_latch.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "field/item_bag.h"
#include "field/map_drawing.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"

namespace {

void DrawOpenedLine() {
    TCanvas& screen = Form1->Image4.Canvas;
    char line[128];
    std::snprintf(line, sizeof line, SJ("%sは、宝箱を開けた。"), HeroName(G.myStatus.hero));
    screen.TextOut(12, 304, line);
}

}  // namespace

void SceneTreasure() {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.SetFont(Form1->Label1);
    screen.brushColor = clBlack;
    switch (G.subStep) {
        case 0: {
            char line[128];
            std::snprintf(line, sizeof line, SJ("%sは、宝箱を開けた。　　▼"), HeroName(G.myStatus.hero));
            screen.TextOut(12, 304, line);
            G.subStep = 1;
            break;
        }
        case 1:
            if (TakeEnterOrSpace()) G.subStep = 2;
            break;
        case 2: {
            // Cells 97..122 give chests 0..25; any other cell value falls back to chest 0.
            int k = G.gameData.map[G.mapNo][G.heroX][G.heroY] - 97;
            if (k < 0 || k > 25) k = 0;
            if (G.myStatus.chestOpened[k] != 0) {
                // The status and map are redrawn first, so the opening line is written again on
                // top of them.
                DrawStatusWindow();
                PresentMap();
                DrawOpenedLine();
                screen.fontColor = clCyan;
                screen.TextOut(12, 324, SJ("しかし、中は空っぽだった…。　　▼"));
            } else {
                G.myStatus.chestOpened[k] = 1;
                int32_t n = G.gameData.chestContents[k];
                GiveChestItem(n);
                // Items 47 and 50 also set flags 33 and 32 respectively.
                if (n == 47) SetFlag(33, 1);
                if (n == 50) SetFlag(32, 1);
                DrawStatusWindow();
                PresentMap();
                DrawOpenedLine();
                screen.fontColor = clYellow;
                // Stamped after PresentMap, so the opened tile shows on the next present, in step
                // 3.
                StampChestTile(G.mapNo, G.heroX, G.heroY);
                char line[160];
                std::snprintf(line, sizeof line, SJ("アイテム『%s』を手に入れた！　　▼"), ItemNameOf(n));
                screen.TextOut(12, 324, line);
            }
            G.subStep = 3;
            break;
        }
        case 3:
            if (TakeEnterOrSpace()) {
                DrawStatusWindow();
                PresentMap();
                ChangeScene(SCENE_FIELD, -1);
            }
            break;
        default:
            break;
    }
}
