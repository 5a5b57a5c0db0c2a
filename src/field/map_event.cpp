/*
 * Runs built-in events chosen by G.eventNo as multi-tick scenes driven by G.subStep, with one step
 * per tick of SceneEvent. The key-item events show a line and wait for Enter or Space. They then
 * remove the item, set a flag, repaint the map, wait again and return to G.returnScene. Passage
 * events 10..17 set a flag and go back to the field in a single tick, and events 98 and 99 pass
 * control to the ending code.
 */
#include "field/map_event.h"

#include <cstdio>

#include "app/game_state.h"
#include "app/key_latch.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "ending/ending.h"
#include "field/item_bag.h"
#include "field/map_drawing.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

void PrepareText() {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.SetFont(Form1->Label2);
    screen.fontColor = clWhite;
    screen.brushColor = clBlack;
}

// Returns to the scene saved by whoever started the event, after clearing the box, sound effects
// and the latched key.
void CloseEvent() {
    ClearMessageArea();
    StopSe();
    G.keyWait = 0;
    G.keyCode = 0;
    ChangeScene(G.returnScene, -1);
}

// Events 1 and 2: a key item is used up at the lake or at the locked door.
void UseKeyItem(int32_t item, int32_t flag, const char* done) {
    TCanvas& screen = Form1->Image4.Canvas;
    switch (G.subStep) {
        case 0: {
            PrepareText();
            ClearMessageArea();
            char line[160];
            std::snprintf(line, sizeof line, SJ("%s は、『%s』 を使った！　▼"), HeroName(G.myStatus.hero),
                          ItemNameOf(item));
            PrepareText();
            screen.TextOut(16, 305, line);
            G.subStep = 1;
            break;
        }
        case 1:
            if (TakeEnterOrSpace()) G.subStep = 2;
            break;
        case 2:
            G.keyWait = 0;
            // Clears every place holding the item, not just the first one.
            for (int32_t& place : G.myStatus.keyItems)
                if (place == item) place = 0;
            PlaySe(8);
            SetFlag(flag, 1);
            // Reset 1 redraws only the flag changes, without rechecking chests or rolling a new
            // encounter count.
            RepaintMapChanges(1);
            DrawStatusWindow();
            PresentMap();
            PrepareText();
            ClearMessageArea();
            PrepareText();
            screen.TextOut(16, 305, SJ(done));
            G.subStep = 3;
            break;
        case 3:
            if (TakeEnterOrSpace()) CloseEvent();
            break;
        default:
            break;
    }
}

void LakeHint() {
    TCanvas& screen = Form1->Image4.Canvas;
    if (G.subStep == 0) {
        PrepareText();
        ClearMessageArea();
        PrepareText();
        screen.TextOut(16, 305, SJ("この辺りから水が溢れ出している…。"));
        screen.TextOut(16, 325, SJ("干上がらせる手段は無いのだろうか…。"));
        G.subStep = 1;
    } else if (TakeEnterOrSpace()) {
        CloseEvent();
    }
}

// Events 10..17 open a passage or place a figure, all in one tick.
void OpenPassage(int32_t flag) {
    G.keyWait = 0;
    SetFlag(flag, 1);
    RepaintMapChanges(1);
    DrawStatusWindow();
    PresentMap();
    G.keyCode = 0;
    ChangeScene(SCENE_FIELD, -1);
}

}  // namespace

void SceneEvent() {
    // Indexed by eventNo - 10; for example, event 13 sets flag 6.
    static const int32_t kPassageFlags[8] = {2, 4, 5, 6, 7, 8, 11, 12};
    switch (G.eventNo) {
        case 1:
            UseKeyItem(10, 0, "湖の水が、みるみる干上がった！！　▼");
            break;
        case 2:
            UseKeyItem(28, 3, "鍵のかかった扉が開いた！！　▼");
            break;
        case 3:
            LakeHint();
            break;
        case 98:
            RunResults();
            break;
        case 99:
            RunEnding();
            break;
        default:
            // Numbers such as 0 and 4..9 fall to the else branch below.
            if (G.eventNo >= 10 && G.eventNo <= 17) {
                OpenPassage(kPassageFlags[G.eventNo - 10]);
            } else {
                // An event the game does not know goes back to the field.
                G.keyWait = 0;
                G.keyCode = 0;
                ChangeScene(SCENE_FIELD, -1);
            }
            break;
    }
}
