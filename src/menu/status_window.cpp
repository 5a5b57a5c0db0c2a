/*
 * Redraws the whole screen and its side panels from myStatus. It fills the 576x384 canvas black,
 * frames the status, item and message areas, copies the key-item and consumable icons from
 * Image2's sheet, and prints level, HP, MP, experience, gear and place. Callers use it as the
 * clear step before drawing a menu or message, because it wipes all of Image4. A single colour
 * from StatusColour tints the frames and text, so the panel reflects HP at a glance.
 */
#include "menu/status_window.h"

#include <cstdio>

#include "app/game_state.h"
#include "battle/experience.h"
#include "data/files/sjis.h"
#include "platform/form.h"
#include "present/screen.h"

namespace {

// Later tests override earlier ones, so their order sets the priority: grey for level 0, then red
// at 0 HP, then clLowHp at or below a seventh, then yellow at or below a third. With maxHp 70, HP
// 24 is white, 23 is yellow, 10 is clLowHp and 0 is red.
TColor StatusColour(const MY_STATUS_ST& s) {
    TColor colour = s.hp > s.maxHp / 3 ? clWhite : clYellow;
    if (s.hp <= s.maxHp / 7) colour = clLowHp;
    if (s.hp == 0) colour = clRed;
    if (s.level == 0) colour = clGrey;
    return colour;
}

// The sheet has 8 icons of 32x32 pixels per row. Icon n comes from column n % 8 and row n / 8, so
// n = 11 is taken from (96,32).
void CopyIcon(TCanvas& screen, int32_t n, const TRect& dst) {
    // A number outside the sheet (a damaged save) shows the empty place.
    if (n < 0 || n > 63) n = 0;
    int sx = 32 * (n % 8), sy = 32 * (n / 8);
    screen.CopyRect(dst, Form1->Image2.Canvas, {sx, sy, sx + 32, sy + 32});
}

}  // namespace

void DrawStatusWindow() {
    const MY_STATUS_ST& s = G.myStatus;
    TCanvas& screen = Form1->Image4.Canvas;
    TColor colour = StatusColour(s);

    screen.brushStyle = TBrushStyle::Solid;
    screen.SetFont(Form1->Label1);
    screen.brushColor = clBlack;
    screen.FillRect({0, 0, 576, 384});
    // On map 1 the 416x288 map area is filled with clDungeonBlue instead of being left black.
    if (G.mapNo == 1) {
        screen.brushColor = clDungeonBlue;
        screen.FillRect({0, 0, 416, 288});
    }

    screen.brushColor = colour;
    screen.fontColor = colour;
    const TRect frames[] = {{420, 10, 572, 230},  {421, 11, 571, 229}, {420, 244, 572, 380},
                            {421, 245, 571, 379}, {4, 292, 416, 380},  {5, 293, 415, 379}};
    for (const TRect& r : frames) screen.FrameRect(r);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            screen.FrameRect({437 + 40 * c, 259 + 40 * r, 471 + 40 * c, 293 + 40 * r});
    }
    for (int c = 0; c < 3; ++c) screen.FrameRect({436 + 40 * c, 258, 472 + 40 * c, 294});

    // Key items keyItems[0] to keyItems[5] fill the two lower rows of the panel, three per row.
    for (int p = 0; p < 6; ++p) {
        int c = p % 3, q = p / 3;
        CopyIcon(screen, s.keyItems[p], {438 + 40 * c, 300 + 40 * q, 470 + 40 * c, 332 + 40 * q});
    }
    for (int c = 0; c < 3; ++c) {
        TRect cell = {438 + 40 * c, 260, 470 + 40 * c, 292};
        char count[16];
        int32_t n = s.itemCount[c];
        // A non-zero count uses sheet icon c + 1. A zero count copies the cell for column c from
        // the sheet row at y 224 instead.
        if (n != 0) {
            CopyIcon(screen, c + 1, cell);
            std::snprintf(count, sizeof count, "%1d", n);
        } else {
            screen.CopyRect(cell, Form1->Image2.Canvas, {32 * c, 224, 32 * c + 32, 256});
            std::snprintf(count, sizeof count, "0");
        }
        // The count stays white in its cell's corner whatever the status colour.
        screen.SetFont(Form1->Label2);
        screen.brushColor = clBlack;
        screen.TextOut(462 + 40 * c, 279, count);
    }

    screen.SetFont(Form1->Label1);
    screen.fontColor = colour;
    screen.brushColor = clBlack;
    screen.TextOut(456, 235, SJ(" アイテム "));
    if (s.level >= 1) screen.TextOut(456, 3, HeroName(s.hero));

    char line[64];
    // Levels above 99 are printed as 99 to keep the two-column field.
    std::snprintf(line, sizeof line, "LEVEL          %2d", s.level > 99 ? 99 : s.level);
    screen.TextOut(428, 30, line);
    std::snprintf(line, sizeof line, SJ("ＨＰ      %3d/%3d"), s.hp, s.maxHp);
    screen.TextOut(428, 60, line);
    std::snprintf(line, sizeof line, SJ("ＭＰ      %3d/%3d"), s.mp, s.maxMp);
    screen.TextOut(428, 80, line);
    std::snprintf(line, sizeof line, "EXP.      %7d", s.exp);
    screen.TextOut(428, 100, line);
    std::snprintf(line, sizeof line, "NEXT      %7d", NextLevelExp());
    screen.TextOut(428, 120, line);
    // The widths %10.15s and %16.31s pad the names and cut them off at 15 and 31 bytes, keeping
    // them inside the panel.
    std::snprintf(line, sizeof line, SJ("武器   %10.15s"), s.weaponName);
    screen.TextOut(428, 150, line);
    std::snprintf(line, sizeof line, SJ("防具   %10.15s"), s.armourName);
    screen.TextOut(428, 170, line);
    screen.TextOut(428, 202, SJ("場所"));

    screen.SetFont(Form1->Label2);
    screen.fontColor = colour;
    std::snprintf(line, sizeof line, "%16.31s", s.placeName);
    screen.TextOut(468, 205, line);

    screen.SetFont(Form1->Label1);
    if (G.ringActive == 1) {
        screen.brushColor = clBlue;
        screen.FrameRect({426, 28, 566, 48});
        screen.brushColor = clBlack;
    }

    // Only hero values 0 to 2 have a portrait image, and any other value leaves Image3 as it was.
    TImage* sprite = s.hero == 0   ? &Form1->Image50
                     : s.hero == 1 ? &Form1->Image51
                     : s.hero == 2 ? &Form1->Image52
                                   : nullptr;
    if (sprite) Form1->Image3.Canvas.CopyRect({0, 0, 32, 32}, sprite->Canvas, {0, 0, 32, 32});
}
