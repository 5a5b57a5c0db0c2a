/*
 * Draws the current map onto the main screen canvas and clears the message window. MapPicture
 * picks the source image by map number, and PresentMap copies the visible window from it at double
 * size.
 */
#include "present/screen.h"

#include "app/game_state.h"
#include "platform/form.h"

TImage* MapPicture(int32_t map) {
    switch (map) {
        case 0:
            return &Form1->Image100;
        case 1:
            return &Form1->Image101;
        case 2:
            return &Form1->Image102;
        default:
            return nullptr;
    }
}

void PresentMap() {
    TImage* source = MapPicture(G.mapNo);
    if (source) {
        TCanvas& screen = Form1->Image4.Canvas;
        if (G.mapNo == 1) {
            // The dungeon shows only the inner 11 x 7 cells; the ring around
            // them keeps the dark blue the status window painted.
            screen.CopyRect({32, 32, 384, 256}, source->Canvas,
                            {G.viewX + 16, G.viewY + 16, G.viewX + 192, G.viewY + 128});
        } else {
            // Other maps copy a 208 x 144 window at (viewX, viewY) into 416 x 288, so each source
            // pixel becomes two.
            screen.CopyRect({0, 0, 416, 288}, source->Canvas,
                            {G.viewX, G.viewY, G.viewX + 208, G.viewY + 144});
        }
    }
    // Image3 is shown even when the map number has no picture and nothing was copied.
    Form1->Image3.Visible = true;
}

void ClearMessageArea() {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.brushColor = clBlack;
    screen.FillRect({6, 294, 414, 378});
}
