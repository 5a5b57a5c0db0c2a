/*
 * Runs the title scene as a step machine on subStep. Step 0 shows the title picture and starts
 * music, and step 1 pulses the prompt until space or return. Steps 2 and 3 draw and drive a
 * six-row list: rows 0-2 start a new game and rows 3-5 load save slots 0-2. Steps 10 and 11 choose
 * the quiz mode and start play. DrawStartMenu calls NewGame with the cursor row before drawing the
 * status window, so the panel previews that row's state. Escape in step 3 or 11 returns to the
 * title picture.
 */
#include "menu/title.h"

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "data/files/sjis.h"
#include "data/new_game.h"
#include "menu/save_screen.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

bool SlotUsed(int slot) { return G.saveSlots[slot].level != 0; }

// Draws a 252x25 blue and cyan double frame with its top at the given y, then leaves the brush
// black for the text that follows.
void DrawCursor(int top) {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.brushColor = clBlue;
    screen.FrameRect({79, top, 331, top + 25});
    screen.brushColor = clCyan;
    screen.FrameRect({80, top + 1, 330, top + 24});
    screen.brushColor = clBlack;
}

void ClearScreen() {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.brushStyle = TBrushStyle::Solid;
    screen.SetFont(Form1->Label1);
    screen.brushColor = clBlack;
    screen.FillRect({0, 0, 576, 384});
}

// Consumes the key and ends the key wait together, as every handled key here requires.
void TakeKey() {
    G.keyCode = 0;
    G.keyWait = 0;
}

}  // namespace

void DrawStartMenu() {
    NewGame(G.listCursor);
    DrawStatusWindow();
    TCanvas& screen = Form1->Image4.Canvas;
    screen.fontColor = clWhite;
    screen.TextOut(100, 35, SJ("ぽんたろう　で最初から開始"));
    screen.TextOut(100, 70, SJ("きのこまる　で最初から開始"));
    screen.TextOut(100, 105, SJ("もみじさん　で最初から開始"));
    const char* loads[3] = {"ＤＡＴＡ－１　をロードする", "ＤＡＴＡ－２　をロードする",
                            "ＤＡＴＡ－３　をロードする"};
    for (int s = 0; s < 3; ++s) {
        screen.fontColor = SlotUsed(s) ? clWhite : clGrey;
        screen.TextOut(100, 165 + 35 * s, SJ(loads[s]));
    }
    screen.fontColor = clWhite;
    // Load rows sit 25 pixels below the 35-pixel step of the new-game rows, so rows 3-5 add 25;
    // row 4, for example, frames from y 32 + 140 + 25 = 197.
    int o = 35 * G.listCursor + (G.listCursor >= 3 ? 25 : 0);
    DrawCursor(32 + o);
}

void DrawModeChoice() {
    DrawStatusWindow();
    TCanvas& screen = Form1->Image4.Canvas;
    screen.fontColor = clWhite;
    screen.TextOut(100, 95, SJ("ＺＥＮＴＯ　ＦＡＮ　モード"));
    screen.TextOut(100, 130, SJ("　 ノーマルクイズモード 　"));
    DrawCursor(92 + 35 * G.modeChoice);
    screen.fontColor = clWhite;
    if (G.modeChoice == 0) {
        screen.TextOut(16, 305, SJ("ＺＥＮＴＯ関連、一般問題すべてから出題します。"));
        screen.TextOut(16, 325, SJ("ＺＥＮＴＯファンの方はこちらがお勧めです！"));
    } else {
        screen.TextOut(16, 305, SJ("一般問題（雑学など）のみから出題します。"));
        screen.TextOut(16, 325, SJ("ＺＥＮＴＯ初心者、ファン以外の方にお勧めです！"));
    }
}

void SceneTitle() {
    switch (G.subStep) {
        case 0: {
            TCanvas& title = Form1->Image62.Canvas;
            title.brushStyle = TBrushStyle::Solid;
            title.SetFont(Form1->Label50);
            title.brushColor = clBlack;
            TImage& picture = Form1->Image62;
            picture.Left = 0;
            picture.Top = 0;
            picture.Width = 576;
            picture.Height = 384;
            picture.Visible = true;
            Form1->Image4.Visible = false;
            Form1->Image3.Visible = false;
            PlayMusic(10);
            // Starting the pulse at 31 puts the first frame at full brightness.
            G.frameCount = 31;
            G.modeChoice = 0;
            G.subStep = 1;
            break;
        }
        case 1: {
            G.keyWait = 1;
            // Brightness climbs 8 per frame to 248 and falls back again, a 64-frame cycle shared
            // with the old map's marker.
            int g = G.frameCount % 64;
            int v = g <= 31 ? 8 * g : 8 * (63 - g);
            TCanvas& title = Form1->Image62.Canvas;
            title.fontColor = RGBColor(v, v, v);
            title.brushColor = clBlack;
            title.TextOut(210, 250, "PUSH SPACE BUTTON");
            if (G.keyCode == VK_RETURN || G.keyCode == VK_SPACE) {
                TakeKey();
                G.subStep = 2;
            } else {
                // Any other key is dropped, but keyWait stays set.
                G.keyCode = 0;
            }
            break;
        }
        case 2:
            Form1->Image62.Visible = false;
            Form1->Image4.Visible = true;
            ClearScreen();
            G.listCursor = 0;
            DrawStartMenu();
            G.subStep = 3;
            break;
        case 3:
            G.keyWait = 1;
            if (G.keyCode == VK_ESCAPE) {
                G.subStep = 0;
                TakeKey();
            } else if (G.keyCode == VK_DOWN) {
                // The list stops at row 5, and each move rebuilds the preview through
                // DrawStartMenu.
                if (G.listCursor != 5) {
                    G.listCursor += 1;
                    DrawStartMenu();
                    TakeKey();
                }
            } else if (G.keyCode == VK_UP) {
                if (G.listCursor != 0) {
                    G.listCursor -= 1;
                    DrawStartMenu();
                    TakeKey();
                }
            } else if (G.keyCode == VK_RETURN || G.keyCode == VK_SPACE) {
                TakeKey();
                // New-game rows go on to the mode choice. A load row acts only when its slot is
                // used, and LoadFromSlot changes the scene itself.
                if (G.listCursor < 3) {
                    G.subStep = 10;
                } else if (SlotUsed(G.listCursor - 3)) {
                    LoadFromSlot(G.listCursor - 3);
                }
            }
            break;
        case 10:
            ClearScreen();
            DrawModeChoice();
            G.modeChoice = 0;
            G.subStep = 11;
            break;
        case 11:
            G.keyWait = 1;
            if (G.keyCode == VK_ESCAPE) {
                G.subStep = 0;
                G.keyCode = 0;
                G.listCursor = 0;
                G.modeChoice = 0;
                G.keyWait = 0;
            } else if (G.keyCode == VK_DOWN || G.keyCode == VK_UP) {
                // Either arrow key toggles between the two modes and redraws the choice.
                G.modeChoice = 1 - G.modeChoice;
                DrawModeChoice();
                TakeKey();
            } else if (G.keyCode == VK_RETURN || G.keyCode == VK_SPACE) {
                TakeKey();
                // NewGame runs again for the chosen row, and quizMode is written into myStatus
                // only after it has built the new status.
                NewGame(G.listCursor);
                StopMusic();
                PlayMusic(1);
                DrawStatusWindow();
                PresentMap();
                G.scriptNo = 0;
                G.myStatus.quizMode = G.modeChoice;
                ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
            }
            break;
        default:
            break;
    }
}
