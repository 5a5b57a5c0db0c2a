/*
 * Shows the three save slots, writes the current game into one of them, and loads a slot back into
 * play. SaveScreenStep handles steps 400 to 402 of the field menu: step 400 clears the screen and
 * draws the list, step 401 moves the cursor or saves, and step 402 waits for a key and returns to
 * the field. DrawSaveSlots reads listCursor and saveSlots, so it is redrawn after either one
 * changes. A slot with level 0 counts as empty. LoadFromSlot copies a slot into myStatus and
 * restores its position and map.
 */
#include "menu/save_screen.h"

#include <cstdio>
#include <cstring>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/game_data.h"
#include "data/save_file.h"
#include "field/map_drawing.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

// Level 0 marks an empty slot, the same rule the title's load rows use.
bool SlotUsed(int slot) { return G.saveSlots[slot].level != 0; }

const char* const kSlotNames[3] = {"ＤＡＴＡ－１", "ＤＡＴＡ－２", "ＤＡＴＡ－３"};

}  // namespace

// Rows sit 35 pixels apart from y 35. Every row gets a white double frame, then the cursor row is
// framed again in blue and cyan; cursor 2, for example, frames (79,102)-(331,127). The box below
// shows the cursor slot's hero and level, or a not-saved line, drawn grey when the slot is empty.
void DrawSaveSlots() {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.SetFont(Form1->Label1);
    screen.brushColor = clBlack;
    const char* const entries[3] = {"ＤＡＴＡ－１　にセーブする", "ＤＡＴＡ－２　にセーブする",
                                    "ＤＡＴＡ－３　にセーブする"};
    for (int s = 0; s < 3; ++s) {
        screen.fontColor = SlotUsed(s) ? clWhite : clGrey;
        screen.TextOut(100, 35 + 35 * s, SJ(entries[s]));
    }
    screen.fontColor = clWhite;
    for (int s = 0; s < 3; ++s) {
        screen.brushColor = clBlack;
        screen.FrameRect({79, 32 + 35 * s, 331, 57 + 35 * s});
        screen.FrameRect({80, 33 + 35 * s, 330, 56 + 35 * s});
    }
    int o = 35 * G.listCursor;
    screen.brushColor = clBlue;
    screen.FrameRect({79, 32 + o, 331, 57 + o});
    screen.brushColor = clCyan;
    screen.FrameRect({80, 33 + o, 330, 56 + o});

    screen.brushColor = clLightGreen;
    screen.FrameRect({79, 180, 331, 260});
    screen.FrameRect({80, 181, 330, 259});
    screen.brushColor = clBlack;
    screen.FillRect({81, 182, 329, 258});
    const MY_STATUS_ST& slot = G.saveSlots[G.listCursor];
    screen.fontColor = SlotUsed(G.listCursor) ? clWhite : clGrey;
    screen.TextOut(90, 186, SJ(kSlotNames[G.listCursor]));
    if (SlotUsed(G.listCursor)) {
        char line[96];
        std::snprintf(line, sizeof line, SJ("主人公：%s"), HeroName(slot.hero));
        screen.TextOut(110, 210, line);
        std::snprintf(line, sizeof line, SJ("レベル：%2d"), slot.level);
        screen.TextOut(110, 230, line);
    } else {
        screen.TextOut(110, 220, SJ("セーブされていません"));
    }
    screen.fontColor = clWhite;
}

void SaveScreenStep() {
    TCanvas& screen = Form1->Image4.Canvas;
    switch (G.subStep) {
        case 400:
            screen.brushColor = clBlack;
            screen.FillRect({0, 0, 576, 384});
            G.listCursor = 0;
            DrawStatusWindow();
            DrawSaveSlots();
            G.subStep = 401;
            break;
        case 401:
            // Escape leaves without saving and returns to menu step 0, which redraws the menu on
            // the next tick.
            G.keyWait = 1;
            if (G.keyCode == VK_ESCAPE) {
                DrawStatusWindow();
                PresentMap();
                G.subStep = 0;
                G.keyCode = 0;
                G.keyWait = 0;
            } else if (G.keyCode == VK_DOWN && G.listCursor != 2) {
                G.listCursor += 1;
                DrawSaveSlots();
                G.keyCode = 0;
                G.keyWait = 0;
            } else if (G.keyCode == VK_UP && G.listCursor != 0) {
                G.listCursor -= 1;
                DrawSaveSlots();
                G.keyCode = 0;
                G.keyWait = 0;
            } else if (G.keyCode == VK_SPACE || G.keyCode == VK_RETURN) {
                G.keyCode = 0;
                G.keyWait = 0;
                // The slot receives myStatus as raw bytes, then the hero's tile and map number
                // that LoadFromSlot reads back. The value of before holds the slot's old bytes so
                // a failed write can restore them.
                MY_STATUS_ST& slot = G.saveSlots[G.listCursor];
                const MY_STATUS_ST before = slot;
                std::memcpy(&slot, &G.myStatus, sizeof slot);
                slot.savedX = G.heroX;
                slot.savedY = G.heroY;
                slot.savedMap = G.mapNo;
                // The file is written before anything is said, so the message
                // window tells what really happened. A failed save puts the
                // slot back as it is on disk: the list and a later save must
                // not show or write a game that was never stored.
                const bool saved = WriteSaveFile();
                if (!saved) slot = before;
                screen.brushColor = clBlack;
                char line[96];
                std::snprintf(line, sizeof line,
                              saved ? SJ("%sにセーブしました！　　▼") : SJ("%sにセーブできませんでした！　▼"),
                              SJ(kSlotNames[G.listCursor]));
                screen.SetFont(Form1->Label1);
                screen.fontColor = clWhite;
                screen.TextOut(12, 305, line);
                // Redrawing the list turns a newly saved slot white and shows its hero and level.
                DrawSaveSlots();
                // Step 402 waits for space or return, then goes to the field scene.
                G.subStep = 402;
            }
            break;
        case 402:
            G.keyWait = 1;
            if (G.keyCode == VK_SPACE || G.keyCode == VK_RETURN) {
                G.keyCode = 0;
                G.keyWait = 0;
                DrawStatusWindow();
                PresentMap();
                ChangeScene(SCENE_FIELD, SCENE_FIELD);
            }
            break;
        default:
            break;
    }
}

// Slot numbers outside 0 to 2 do nothing. LoadGameData runs before the slot is copied over
// myStatus. The view origin is 16 pixels per tile less 96 and 64, so hero (54,55) gives view
// (768,816). The speed setting picks the Timer1 interval from frameIntervalTable, falling back to
// index 0 when it is outside 0 to 4.
void LoadFromSlot(int32_t n) {
    if (n < 0 || n > 2) return;
    LoadGameData();
    std::memcpy(&G.myStatus, &G.saveSlots[n], sizeof G.myStatus);
    G.heroX = G.myStatus.savedX;
    G.heroY = G.myStatus.savedY;
    G.mapNo = G.myStatus.savedMap;
    // A damaged slot must not put the hero off the maps.
    if (G.mapNo < 0 || G.mapNo > 2 || G.heroX < 0 || G.heroX > 63 || G.heroY < 0 || G.heroY > 63) {
        G.mapNo = 2;
        G.heroX = 54;
        G.heroY = 55;
    }
    G.viewX = 16 * G.heroX - 96;
    G.viewY = 16 * G.heroY - 64;
    StopMusic();
    RepaintMapChanges(0);
    PlayMusic(1);
    DrawStatusWindow();
    PresentMap();
    int speed = G.setting.speedIndex;
    if (speed < 0 || speed > 4) speed = 0;
    Form1->Timer1.Interval = frameIntervalTable[speed];
    ChangeScene(SCENE_FIELD, -1);
}
