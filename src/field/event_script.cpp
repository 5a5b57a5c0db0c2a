/*
 * Interprets event scripts held in G.scriptBlock. Each script owns a 32768-byte area: a first page
 * of 63 int32 progress labels, followed by 63 pages of 512 bytes. For scripts 0..31, SelectPage
 * uses the progress value stored in the hero record to find a page, follows condition pages and
 * skips empty ones; scripts 32..63 show their first page. SceneScript clears the message box and
 * selects a page on its first tick. On later ticks it calls RunScriptTick, which draws text and
 * runs commands from G.pageCursor, until the page ends, then moves to G.returnScene, or to the
 * field if no page was found.
 */
#include "field/event_script.h"

#include <cstring>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/formulas.h"
#include "data/new_game.h"
#include "field/item_bag.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"

namespace {

// 512 bytes of labels plus 63 pages of 512 bytes equals exactly 32768, so the pages fill the area.
constexpr int kAreaSize = 32768;
constexpr int kPageSize = 512;
constexpr int kPagesPerScript = 63;
// A chain of condition and empty pages longer than this goes round in a
// circle; the script then shows nothing.
constexpr int kMaxSelectionSteps = 4 * kPagesPerScript;

enum Op : int32_t {
    OP_END = 0,
    OP_PROGRESS = 3,
    OP_NEWLINE = 4,
    OP_WAIT = 5,
    OP_COLOUR = 6,
    OP_FLAG = 7,
    OP_ITEM = 8,
    OP_HERO_NAME = 9,
    OP_ITEM_NAME = 10,
    OP_BATTLE = 11,
    OP_EVENT = 12,
};

// False when the page selection found nothing to show.
bool g_pageFound = true;

// Script n's area starts n*32768 bytes into the block; callers keep n within 0..63.
const uint8_t* Area(int32_t script) { return G.scriptBlock + static_cast<size_t>(script) * kAreaSize; }

// Assembled byte by byte as little-endian, so it works at any offset regardless of alignment.
int32_t ReadInt32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The fields of a 12-byte instruction, or of a condition page after its kind word.
struct Long {
    int8_t a, b;
    int16_t c;
};

// a is byte 4, b is byte 5, c is the little-endian int16 at bytes 8..9; bytes 6, 7, 10 and 11 are
// not read.
Long ReadLong(const uint8_t* p) {
    return {static_cast<int8_t>(p[4]), static_cast<int8_t>(p[5]),
            static_cast<int16_t>(static_cast<uint16_t>(p[8]) | (static_cast<uint16_t>(p[9]) << 8))};
}

void CopyPage(int32_t script, int page) {
    // The page index is shifted by one page to step past the label page at the start of the area.
    std::memcpy(G.scriptPage, Area(script) + kPageSize + static_cast<size_t>(page) * kPageSize, kPageSize);
}

bool IsItem(int b) { return b >= 0 && b <= 63; }
bool IsFlag(int b) { return b >= 0 && b <= 127; }

// Codes 1 and 3 give the same colour; any other unknown code keeps the current colour.
TColor ScriptColour(int b, TColor current) {
    switch (b) {
        case 0:
            return 0xFFFFFF;
        case 1:
        case 3:
            return 0x00FFFF;
        case 2:
            return 0xFFFF00;
        case 4:
            return 0xFF0000;
        default:
            return current;
    }
}

void DrawText(const char* sjis) {
    TCanvas& screen = Form1->Image4.Canvas;
    screen.fontColor = G.scriptColour;
    screen.brushColor = clBlack;
    screen.TextOut(G.textX, G.textY, sjis);
}

// Weapons 32..47 and armour 48..55 are worn whatever a says. For other items, a == 1 puts the item
// into the first empty key-item place and drops it if there is none; any other a clears only the
// first place holding the item.
void GiveOrTake(const Long& op) {
    if (!IsItem(op.b)) return;
    MY_STATUS_ST& s = G.myStatus;
    if ((op.b >= 32 && op.b <= 47) || (op.b >= 48 && op.b <= 55)) {
        char(&field)[16] = op.b <= 47 ? s.weaponName : s.armourName;
        std::memset(field, 0, sizeof field);
        std::strncpy(field, ItemNameOf(op.b), sizeof field - 1);
        return;
    }
    if (op.a == 1) {
        for (int32_t& place : s.keyItems) {
            if (place == 0) {
                place = op.b;
                return;
            }
        }
        return;
    }
    for (int32_t& place : s.keyItems) {
        if (place == op.b) {
            place = 0;
            return;
        }
    }
}

}  // namespace

// Worked example: progress 5 finds the label equal to 5 on page 2. If page 2 is kind 2 with a=1,
// b=7, c=20, then flag 7 equal to 1 sets progress to 20, and otherwise to 6, and the search
// repeats. The new progress is written back into the hero record, so it lasts.
void SelectPage() {
    g_pageFound = true;
    // Script numbers outside 0..63 give an empty page and mark the search as having found nothing.
    if (G.scriptNo < 0 || G.scriptNo > 63) {
        std::memset(G.scriptPage, 0, kPageSize);
        g_pageFound = false;
        return;
    }
    if (G.scriptNo >= 32) {
        CopyPage(G.scriptNo, 0);
        return;
    }
    int16_t& progress = G.myStatus.scriptProgress[G.scriptNo];
    const uint8_t* labels = Area(G.scriptNo);
    for (int step = 0; step < kMaxSelectionSteps; ++step) {
        // Progress above 62 wraps to 0 before each lookup.
        if (progress > 62) progress = 0;
        int page = -1;
        for (int i = 0; i < kPagesPerScript; ++i) {
            if (ReadInt32(labels + 4 * i) == static_cast<int32_t>(progress)) {
                page = i;
                break;
            }
        }
        if (page < 0) break;  // no page carries this progress: nothing to show
        CopyPage(G.scriptNo, page);
        int32_t kind = ReadInt32(G.scriptPage);
        // Kind 0 is an empty page: it only moves progress on to the next label.
        if (kind == 0) {
            progress = static_cast<int16_t>(progress + 1);
            continue;
        }
        if (kind == 1 || kind == 2) {
            Long cond = ReadLong(G.scriptPage);
            int held = kind == 1 ? (HasKeyItem(cond.b) ? 1 : 0) : (IsFlag(cond.b) ? TestFlag(cond.b) : 0);
            progress = held == cond.a ? cond.c : static_cast<int16_t>(progress + 1);
            continue;
        }
        // Any other kind is a page to show; it stays in G.scriptPage and progress is left
        // unchanged.
        return;
    }
    // Reached after a missing label or after kMaxSelectionSteps steps without finding a page to
    // show.
    std::memset(G.scriptPage, 0, kPageSize);
    g_pageFound = false;
}

int32_t RunScriptTick() {
    // Works only on even frames, so text appears at half the frame rate.
    if (G.frameCount % 2 != 0) return 0;
    Form1->Image4.Canvas.SetFont(Form1->Label2);
    // Each pass of the loop acts on one instruction; only the four quiet
    // ones go on reading in the same tick, and each of them moves the
    // cursor on, so the loop is bounded by the page.
    for (;;) {
        int left = kPageSize - G.pageCursor;
        if (left < 2) return 1;  // a page without its end code ends at its last byte
        uint8_t bytes[12] = {};
        // At most 12 bytes are copied into a zeroed buffer, so a read near the page end sees zeros
        // instead of bytes beyond the page.
        std::memcpy(bytes, G.scriptPage + G.pageCursor, static_cast<size_t>(left < 12 ? left : 12));
        int32_t code = ReadInt32(bytes);
        bool isLong = code == OP_PROGRESS || code == OP_COLOUR || code == OP_FLAG || code == OP_ITEM ||
                      code == OP_ITEM_NAME || code == OP_BATTLE || code == OP_EVENT;
        // An instruction that would run past the end of the page ends the page instead.
        if ((isLong && left < 12) ||
            ((code == OP_NEWLINE || code == OP_WAIT || code == OP_HERO_NAME) && left < 4))
            return 1;
        Long op = ReadLong(bytes);
        switch (code) {
            case OP_END:
                return 1;
            case OP_PROGRESS:
                // Only scripts 0..31 store progress; the new value is used the next time
                // SelectPage runs, not on this page.
                if (G.scriptNo <= 31) G.myStatus.scriptProgress[G.scriptNo] = op.c;
                G.pageCursor += 12;
                continue;
            case OP_COLOUR:
                G.scriptColour = ScriptColour(op.b, G.scriptColour);
                G.pageCursor += 12;
                continue;
            case OP_FLAG:
                if (IsFlag(op.b)) SetFlag(op.b, op.a);
                G.pageCursor += 12;
                continue;
            case OP_ITEM:
                GiveOrTake(op);
                G.pageCursor += 12;
                continue;
            case OP_NEWLINE:
                G.textX = 12;
                G.textY += 20;
                G.pageCursor += 4;
                return 0;
            case OP_WAIT:
                // The cursor stays on this instruction, so every tick checks again until one of
                // the four accepted keys arrives; then the text position returns to the top of the
                // box.
                G.keyWait = 1;
                if (G.keyCode == VK_SPACE || G.keyCode == '1' || G.keyCode == '2' || G.keyCode == VK_RETURN) {
                    G.keyWait = 0;
                    G.pageCursor += 4;
                    G.textX = 12;
                    G.textY = 305;
                    DrawStatusWindow();
                    PresentMap();
                }
                // Cleared on every tick, so any other key pressed during the wait is thrown away.
                G.keyCode = 0;
                return 0;
            case OP_HERO_NAME:
                DrawText(HeroName(G.myStatus.hero));
                G.textX += 60;
                G.pageCursor += 4;
                return 0;
            case OP_ITEM_NAME:
                if (IsItem(op.b)) {
                    const char* name = ItemNameOf(op.b);
                    DrawText(name);
                    G.textX += 6 * static_cast<int32_t>(std::strlen(name));
                }
                G.pageCursor += 12;
                return 0;
            case OP_BATTLE:
                // Battle and event codes only choose the scene that follows the page; the page
                // itself goes on running.
                G.scriptedBattle = op.b;
                G.returnScene = SCENE_ENCOUNTER;
                G.pageCursor += 12;
                return 0;
            case OP_EVENT:
                G.eventNo = op.b;
                G.returnScene = SCENE_EVENT;
                G.pageCursor += 12;
                return 0;
            default: {
                // Any other code is drawn as a two-byte character taken from the first two bytes,
                // 12 pixels wide.
                char ch[3] = {static_cast<char>(bytes[0]), static_cast<char>(bytes[1]), 0};
                DrawText(ch);
                G.textX += 12;
                G.pageCursor += 2;
                return 0;
            }
        }
    }
}

void SceneScript() {
    if (G.subStep == 0) {
        CloseIme();
        TCanvas& screen = Form1->Image4.Canvas;
        screen.SetFont(Form1->Label2);
        screen.fontColor = clWhite;
        screen.brushColor = clBlack;
        screen.FillRect({6, 294, 414, 378});
        SelectPage();
        G.pageCursor = 0;
        G.textX = 12;
        G.textY = 305;
        G.keyWait = 0;
        G.keyCode = 0;
        G.scriptColour = 0xFFFFFF;
        G.subStep = 1;
        return;
    }
    if (RunScriptTick() != 1) return;
    // When script 0's progress ends at 60, it is replaced with the value kept in
    // G.progressBeforeRevival.
    if (G.myStatus.scriptProgress[0] == 60)
        G.myStatus.scriptProgress[0] = static_cast<int16_t>(G.progressBeforeRevival);
    // Examine looks for neighbouring script cells only while this is 0.
    G.eventCooldown = 9;
    DrawStatusWindow();
    PresentMap();
    ChangeScene(g_pageFound ? G.returnScene : SCENE_FIELD, -1);
}
