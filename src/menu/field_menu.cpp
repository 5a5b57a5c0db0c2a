/*
 * Runs the field menu as a step machine on subStep, with SceneMenu called once per tick and
 * dispatching on the step number. Step 0 draws the eight-row list. Step 1 moves the cursor and, on
 * confirm, jumps to the step stored in the chosen row's next field (2, 10, 50, 100, 400 or 500).
 * Each action draws its message and then sets a waiting step (3, 11, 51 or 101). MenuEntry alone
 * decides each row's text, colour, usability and target, so the drawn list and the confirm logic
 * always agree. While a step waits for a key it sets keyWait to 1, and it clears keyCode once it
 * has read the key.
 */
#include "menu/field_menu.h"

#include <cstdio>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/formulas.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "field/item_bag.h"
#include "menu/save_screen.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

TCanvas& Screen() { return Form1->Image4.Canvas; }

bool OwnsOldMap() { return HasKeyItem(30); }
bool OwnsRing() { return HasKeyItem(11); }

// One menu row as MenuEntry builds it: the text to draw, its colour, whether confirming it does
// anything, and the subStep to jump to when it does.
struct Entry {
    const char* text;
    TColor colour;
    bool usable;
    int next;
};

// Builds row i from the current state on every call, so a change in item counts, ownership or map
// shows up the next time the menu is drawn. Any i above 6 gives the quit row. Rows 0-2 are the
// three consumables and read itemCount[i]: a count of 0 gives grey text and no jump, and a
// non-zero count goes to step 2.
Entry MenuEntry(int i) {
    const MY_STATUS_ST& s = G.myStatus;
    switch (i) {
        case 0:
        case 1:
        case 2: {
            static const char* const kText[3] = {"薬草を使う", "ハーブを使う", "秘強薬を使う"};
            bool have = s.itemCount[i] != 0;
            return {kText[i], have ? clWhite : clDarkGrey80, have, 2};
        }
        case 3: {
            bool owned = OwnsOldMap();
            // The old map shows white and can be chosen only while on map 0. If it is owned but
            // the map is another one, its name shows in grey. If it is not owned, placeholder text
            // appears instead.
            TColor colour = owned && G.mapNo == 0 ? clWhite : clDarkGrey80;
            return {owned ? "古地図を使う" : "？？？を使う", colour, owned && G.mapNo == 0, 100};
        }
        case 4: {
            bool owned = OwnsRing();
            // The ring shows white whenever it is owned, but it cannot be chosen while on map 2.
            return {owned ? "星指輪を使う" : "？？？を使う", owned ? clWhite : clDarkGrey80,
                    owned && G.mapNo != 2, 50};
        }
        case 5:
            // Concentration can be chosen only below full HP, and its row stays cyan either way.
            return {"精神集中する", clCyan, s.hp < s.maxHp, 10};
        case 6:
            return {"セーブする", clWhite, true, 400};
        default:
            return {"ゲーム終了", clWhite, true, 500};
    }
}

// Repaints the status window and the map over the menu, drops any pending key and its wait, then
// changes to the field scene.
void ReturnToField() {
    DrawStatusWindow();
    PresentMap();
    G.keyWait = 0;
    G.keyCode = 0;
    ChangeScene(SCENE_FIELD, SCENE_FIELD);
}

// Draws a double white frame around a black box, then the eight rows 25 pixels apart from y 48
// (row 7 lands at y 223), and finally the help for the current cursor row.
void DrawMenu() {
    TCanvas& screen = Screen();
    screen.brushColor = clWhite;
    screen.FrameRect({63, 31, 225, 257});
    screen.FrameRect({62, 30, 226, 258});
    screen.brushColor = clBlack;
    screen.FillRect({64, 32, 224, 256});
    Form1->Image3.Visible = false;
    screen.SetFont(Form1->Label1);
    for (int i = 0; i < 8; ++i) {
        Entry e = MenuEntry(i);
        screen.fontColor = e.colour;
        screen.TextOut(110, 48 + 25 * i, SJ(e.text));
    }
    DrawMenuHelp(G.menuCursor);
}

// Runs on every tick while the step is 1. The arrow column (x 80 to 109) is cleared on every row
// and redrawn only at the cursor, so a moved cursor leaves no old arrow behind.
void MenuStep() {
    TCanvas& screen = Screen();
    G.keyWait = 1;
    screen.SetFont(Form1->Label1);
    screen.fontColor = clYellow;
    for (int i = 0; i < 8; ++i) {
        screen.brushColor = clBlack;
        screen.FillRect({80, 48 + 25 * i, 109, 72 + 25 * i});
        if (i == G.menuCursor) screen.TextOut(80, 48 + 25 * i, SJ("⇒"));
    }
    // The cursor stops at rows 0 and 7 instead of wrapping, and each move redraws the help panel.
    if (G.keyCode == VK_DOWN && G.menuCursor != 7) {
        G.menuCursor += 1;
        DrawMenuHelp(G.menuCursor);
    } else if (G.keyCode == VK_UP && G.menuCursor != 0) {
        G.menuCursor -= 1;
        DrawMenuHelp(G.menuCursor);
    } else if (G.keyCode == VK_ESCAPE) {
        DrawStatusWindow();
        PresentMap();
        ChangeScene(SCENE_FIELD, -1);
        return;
    } else if (G.keyCode == VK_SPACE || G.keyCode == VK_RETURN) {
        Entry e = MenuEntry(G.menuCursor);
        // Confirming an unusable row does nothing. keyWait is cleared only when a jump actually
        // happens.
        if (e.usable) {
            G.subStep = e.next;
            G.keyWait = 0;
        }
    }
    // Any key, whether handled or not, is consumed here so that it acts only once.
    G.keyCode = 0;
}

// The cursor row is used as the item number: row 0 is item 1 and draws on itemCount[0]. Item 1
// heals r % 5 + 15 and item 2 heals r % 15 + 80; with r = 23 these give 18 and 88. Item 3 fills
// both HP and MP.
void UseConsumable() {
    TCanvas& screen = Screen();
    int item = G.menuCursor + 1;
    MY_STATUS_ST& s = G.myStatus;
    char line1[128];
    std::snprintf(line1, sizeof line1, SJ("%s は『%s』を使った！"), HeroName(s.hero), ItemNameOf(item));
    int amount = 0;
    int32_t r = Rand();
    if (item == 1) amount = r % 5 + 15;
    if (item == 2) amount = r % 15 + 80;
    if (item == 3) {
        s.hp = s.maxHp;
        s.mp = s.maxMp;
    } else {
        // The sum is narrowed to int16_t and then capped at maxHp; for example, HP 90 of 100 plus
        // 18 ends at 100.
        s.hp = static_cast<int16_t>(s.hp + amount);
        if (s.hp > s.maxHp) s.hp = s.maxHp;
    }
    // This is reached only with a non-zero count, because MenuEntry makes empty item rows
    // unusable.
    s.itemCount[item - 1] -= 1;
    DrawStatusWindow();
    screen.fontColor = clWhite;
    // The message text was formatted earlier but is drawn only after DrawStatusWindow, because
    // that call blacks out the whole canvas.
    screen.TextOut(12, 305, line1);
    char line2[128];
    if (item == 3) {
        std::snprintf(line2, sizeof line2, "%s", SJ("ＨＰ／ＭＰが完全回復した！！！　　　　▼"));
    } else {
        std::snprintf(line2, sizeof line2, SJ(" %d ポイントのＨＰが回復した！　　　　▼"), amount);
    }
    screen.TextOut(12, 325, line2);
    PlaySe(4);
    G.subStep = 3;
}

// Shared wait for steps 3, 11 and 51. X, Z, space or return stops the sound effect and returns to
// the field; any other key is left in keyCode.
void WaitAfterMessage() {
    Form1->Image3.Visible = false;
    G.keyWait = 1;
    if (G.keyCode == 'X' || G.keyCode == 'Z' || G.keyCode == VK_SPACE || G.keyCode == VK_RETURN) {
        StopSe();
        ReturnToField();
    }
}

// Trades 1 MP for 5 HP repeatedly until HP is full or MP runs out, counting the trades in n. For
// example, HP 12/30 with MP 3 makes three trades and ends at HP 27, MP 0. Each step is capped at
// maxHp.
void Concentrate() {
    TCanvas& screen = Screen();
    MY_STATUS_ST& s = G.myStatus;
    char line1[128];
    std::snprintf(line1, sizeof line1, SJ("%s は　精神を集中　した！"), HeroName(s.hero));
    int n = 0;
    while (s.hp < s.maxHp && s.mp >= 1) {
        s.hp = static_cast<int16_t>(s.hp + 5);
        s.mp -= 1;
        if (s.hp >= s.maxHp) s.hp = s.maxHp;
        n += 1;
    }
    DrawStatusWindow();
    screen.fontColor = clWhite;
    screen.TextOut(12, 305, line1);
    char line[128];
    std::snprintf(line, sizeof line, SJ("%3d ポイントのＭＰを消費、"), n);
    screen.TextOut(12, 325, line);
    std::snprintf(line, sizeof line, SJ("%3d ポイントのＨＰが回復した！"), 5 * n);
    screen.TextOut(12, 345, line);
    PlaySe(4);
    G.subStep = 11;
}

// Sets ringActive to 1. DrawStatusWindow shows this as a blue frame around the level line.
void UseRing() {
    TCanvas& screen = Screen();
    screen.fontColor = clWhite;
    screen.brushColor = clBlack;
    char line[128];
    std::snprintf(line, sizeof line, SJ("%s は『%s』を使った！"), HeroName(G.myStatus.hero), ItemNameOf(11));
    screen.TextOut(12, 305, line);
    screen.TextOut(12, 325, SJ("次に城へ入るまで自分より弱敵が出現しなくなった！"));
    G.ringActive = 1;
    PlaySe(4);
    G.subStep = 51;
}

// Draws a white border once, then copies the 256x256 top-left of Image5's canvas into
// (128,16)-(384,272). Step 101 then redraws only the marker.
void ShowOldMap() {
    TCanvas& screen = Screen();
    screen.brushColor = clWhite;
    screen.FillRect({126, 14, 386, 274});
    screen.CopyRect({128, 16, 384, 272}, Form1->Image5.Canvas, {0, 0, 256, 256});
    screen.brushColor = clBlack;
    G.subStep = 101;
}

// Marks the hero with a 6x6 square at 4 pixels per tile, placed at (125+4x, 13+4y); hero (10,20)
// fills (165,93)-(171,99). Green and blue follow a 64-frame triangle wave, rising from 0 to 248
// for g 0..31 and falling back for g 32..63, so the square pulses between red and near white.
void OldMapShown() {
    TCanvas& screen = Screen();
    G.keyWait = 1;
    int g = G.frameCount % 64;
    int v = g <= 31 ? 8 * g : 8 * (63 - g);
    screen.brushColor = RGBColor(255, v, v);
    screen.FillRect({125 + 4 * G.heroX, 13 + 4 * G.heroY, 131 + 4 * G.heroX, 19 + 4 * G.heroY});
    screen.brushColor = clBlack;
    // Escape, space or '1' goes back to step 0, which redraws the menu on the next tick instead of
    // leaving to the field.
    if (G.keyCode == VK_ESCAPE || G.keyCode == VK_SPACE || G.keyCode == '1') {
        G.subStep = 0;
        G.keyCode = 0;
        G.keyWait = 0;
        DrawStatusWindow();
        PresentMap();
        return;
    }
    G.keyCode = 0;
}

// On OK it stops the music and both timers and closes the form. ReturnToField runs after either
// answer.
void Quit() {
    int answer = MessageBox(
        SJ("ゲームを終了します。\n\n【注意】セーブしていないと続きが遊べません。\n\n終了しますか？"),
        SJ("終了確認"), true);
    if (answer == IDOK) {
        ShowMessage(SJ("お疲れ様でした"));
        StopMusic();
        Form1->Timer1.Enabled = false;
        Form1->Timer2.Enabled = false;
        Form1->Close();
    }
    ReturnToField();
}

}  // namespace

// Blacks out the message area first, so an out-of-range entry, or the map or ring row while that
// item is not owned, leaves the area blank instead of showing that item's help.
void DrawMenuHelp(int32_t entry) {
    static const char* const kHelp[8][2] = {
        {"【薬草を使う】", "ＨＰが１５程度回復します"},
        {"【ハーブを使う】", "ＨＰが８０程度回復します"},
        {"【秘強薬を使う】", "ＨＰ／ＭＰが最大まで回復します"},
        {"【古地図を使う】", "フィールド上で現在位置が見られます"},
        {"【星の指輪を使う】", "次に城に入るまで自分より弱い敵出現を抑制"},
        {"【精神集中する】", "ＭＰを消費し、ＨＰを回復します"},
        {"【セーブする】", "現在の状態を保存します"},
        {"【ゲーム終了】", "このゲームを終了します"},
    };
    TCanvas& screen = Screen();
    screen.brushColor = clBlack;
    screen.FillRect({6, 294, 414, 378});
    if (entry < 0 || entry > 7) return;
    if (entry == 3 && !OwnsOldMap()) return;
    if (entry == 4 && !OwnsRing()) return;
    screen.SetFont(Form1->Label1);
    screen.fontColor = clYellow;
    screen.TextOut(16, 305, SJ(kHelp[entry][0]));
    screen.fontColor = clWhite;
    screen.TextOut(40, 325, SJ(kHelp[entry][1]));
}

void SceneMenu() {
    switch (G.subStep) {
        case 0:
            DrawMenu();
            G.subStep = 1;
            break;
        case 1:
            MenuStep();
            break;
        case 2:
            UseConsumable();
            break;
        case 3:
        case 11:
        case 51:
            WaitAfterMessage();
            break;
        case 10:
            Concentrate();
            break;
        case 50:
            UseRing();
            break;
        case 100:
            ShowOldMap();
            break;
        case 101:
            OldMapShown();
            break;
        case 400:
        case 401:
        case 402:
            SaveScreenStep();
            break;
        case 500:
            Quit();
            break;
        default:
            break;
    }
}
