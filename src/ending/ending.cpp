/*
 * Plays the ending and draws the results screen. RunEnding is a step machine in G.subStep that
 * advances at most one step per call: step 0 sets the timer interval to 95, starts music 11 and
 * backs up the status; odd steps 1..37 count calls until their wait is passed; even steps 2..38
 * draw one part of the epilogue, the staff roll or the closing letters; step 100 waits for the
 * music, 101 pauses, and 102 hands over to FinishEnding. RunResults draws the final statistics
 * once.
 */
#include "ending/ending.h"

#include <cstdio>
#include <cstring>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/formulas.h"
#include "data/files/sjis.h"
#include "data/game_data.h"
#include "data/new_game.h"
#include "data/save_file.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

// Every drawing in the ending goes to Image4's canvas; ClearScreen blacks out its 576 by 384 area.
TCanvas& Screen() { return Form1->Image4.Canvas; }

void ClearScreen() {
    TCanvas& screen = Screen();
    screen.brushColor = clBlack;
    screen.FillRect({0, 0, 576, 384});
}

struct Text {
    int x, y;
    const char* utf8;
};

// The epilogue and the staff roll. The first line names the hero.
constexpr Text kStory[8] = {
    {56, 70, "%sの旅は、ここに幕を下ろした。"},
    {56, 100, "灰色の霧は晴れ、人々は忘れたものを思い出した。"},
    {56, 160, "旅一座ＴＨＥ　ＺＥＮＴＯは再び舞台に立ち、"},
    {56, 190, "街という街に、笑い声と問いかけが響いた。"},
    {56, 250, "知恵と勇気がつないだ五つの国の物語は、"},
    {56, 280, "今も吟遊詩人たちに歌い継がれている。"},
    {80, 170, "問いかける心を忘れない、"},
    {80, 200, "すべての旅人にこの物語をささげる。"},
};

struct Heading {
    int x, y;
    const char* text;
};

struct Credits {
    Heading heading;
    int x, y0;
    const char* lines[4];
};

constexpr Credits kStaff[] = {
    {{90, 90, "     PROGRAM"}, 240, 90, {"ZENTO QUEST TEAM", nullptr}},
    {{90, 125, "    GRAPHICS"}, 240, 125, {"ZENTO QUEST TEAM", "IPA FONTS / LIBERATION FONTS"}},
    {{90, 180, "MUSIC and SE"}, 240, 180, {"ZENTO QUEST TEAM", "MADE WITH LAME AND SDL_MIXER"}},
    {{90, 235, "    SCENARIO"}, 240, 235, {"ZENTO QUEST TEAM", nullptr}},
    {{90, 270, "   QUESTIONS"},
     240,
     270,
     {"ZENTO QUEST TEAM", "BUILT WITH SDL2, SDL2_TTF", "GOOGLETEST, CMAKE, GCC", "DEBIAN GNU/LINUX"}},
};

// Step numbers of the drawing steps; each is followed by a wait.
void DrawStep(int step) {
    TCanvas& screen = Screen();
    char line[160];
    switch (step) {
        case 0:
            break;
        case 2:
            // The first story line is a format string; the hero's name fills its %s before
            // drawing.
            std::snprintf(line, sizeof line, SJ(kStory[0].utf8), HeroName(G.myStatus.hero));
            screen.TextOut(kStory[0].x, kStory[0].y, line);
            screen.TextOut(kStory[1].x, kStory[1].y, SJ(kStory[1].utf8));
            break;
        case 4:
        case 6:
            for (int i = step - 2; i < step; ++i)
                screen.TextOut(kStory[i].x, kStory[i].y, SJ(kStory[i].utf8));
            break;
        case 8:
            ClearScreen();
            screen.TextOut(kStory[6].x, kStory[6].y, SJ(kStory[6].utf8));
            screen.TextOut(kStory[7].x, kStory[7].y, SJ(kStory[7].utf8));
            break;
        case 10:
            ClearScreen();
            screen.SetFont(Form1->Label4);
            screen.fontColor = clCyan;
            screen.TextOut(220, 20, SJ("ＳＴＡＦＦ"));
            screen.SetFont(Form1->Label1);
            break;
        case 12:
        case 14:
        case 16:
        case 18:
        case 20: {
            // Steps 12, 14, ..., 20 map to staff entries 0..4.
            const Credits& c = kStaff[(step - 12) / 2];
            screen.fontColor = clYellow;
            screen.TextOut(c.heading.x, c.heading.y, c.heading.text);
            screen.fontColor = clWhite;
            // Lines stop at the first null pointer or after four, 20 pixels apart.
            for (int i = 0; i < 4 && c.lines[i]; ++i) screen.TextOut(c.x, c.y0 + 20 * i, c.lines[i]);
            break;
        }
        case 22:
            ClearScreen();
            screen.fontColor = clYellow;
            screen.TextOut(230, 160, "DIRECTED BY");
            screen.fontColor = clWhite;
            screen.TextOut(180, 210, "ZENTO QUEST TEAM");
            break;
        case 24:
            ClearScreen();
            screen.fontColor = clYellow;
            screen.TextOut(180, 160, "WRITTEN AND PRODUCED BY");
            screen.fontColor = clWhite;
            screen.TextOut(140, 210, "2026  ZENTO QUEST TEAM");
            break;
        case 26:
            ClearScreen();
            screen.SetFont(Form1->Label2);
            screen.fontColor = clSilver;
            screen.TextOut(100, 180, SJ("この物語はフィクションであり、登場する名前・地名・団体名は"));
            screen.TextOut(120, 195, SJ("実在のものとは一切関係ありません（THE ZENTOを含む）"));
            break;
        case 28:
            ClearScreen();
            // The Clear brush set here stays through the letter steps until FinishEnding sets
            // Solid again.
            screen.brushStyle = TBrushStyle::Clear;
            // Both rectangles are 260 by 280, so the picture is copied unscaled.
            screen.CopyRect({144, 40, 404, 320}, Form1->Image66.Canvas, {0, 0, 260, 280});
            screen.SetFont(Form1->Label5);
            screen.TextOut(160, 190, "T");
            break;
        case 30:
            Screen().TextOut(190, 190, "H");
            break;
        case 32:
            Screen().TextOut(230, 190, "E");
            break;
        case 34:
            Screen().TextOut(280, 190, "E");
            break;
        case 36:
            Screen().TextOut(310, 190, "N");
            break;
        case 38:
            Screen().TextOut(345, 190, "D");
            break;
        default:
            break;
    }
}

// The wait after each drawing step, in ticks (a wait lasts endingWait + 1).
int WaitAfter(int step) {
    switch (step) {
        case 0:
            return 115;
        case 2:
        case 4:
        case 6:
            return 100;
        case 8:
            return 165;
        case 10:
            return 25;
        case 20:
            return 120;
        case 26:
            return 80;
        default:
            // Steps not listed wait 60, or 15 from step 28 on, so each closing letter follows the
            // last quickly.
            return step >= 28 ? 15 : 60;
    }
}

void FinishEnding() {
    int speed = G.setting.speedIndex;
    // An index outside the frame table's 0..4 falls back to entry 0.
    if (speed < 0 || speed > 4) speed = 0;
    Form1->Timer1.Interval = frameIntervalTable[speed];
    MY_STATUS_ST& s = G.myStatus;
    // With key item 31 the game goes back to the field on map 2 with full HP and MP instead of
    // ending.
    if (HasKeyItem(31)) {
        G.mapNo = 2;
        G.heroX = 54;
        G.heroY = 32;
        s.hp = s.maxHp;
        s.mp = s.maxMp;
        G.viewX = 768;
        G.viewY = 448;
        Screen().brushStyle = TBrushStyle::Solid;
        DrawStatusWindow();
        PresentMap();
        ChangeScene(SCENE_FIELD, -1);
        return;
    }
    Screen().brushStyle = TBrushStyle::Solid;
    ClearScreen();
    // Settings are written before LoadGameData, which stops the program when the data cannot be
    // read again.
    WriteSettings();
    LoadGameData();
    // myStatus is rebuilt for hero 0 before the title scene.
    NewGame(0);
    ChangeScene(SCENE_TITLE, -1);
}

}  // namespace

void RunEnding() {
    int step = G.subStep;
    if (step == 0) {
        // The ending runs at its own interval; FinishEnding restores the interval chosen in the
        // settings.
        Form1->Timer1.Interval = 95;
        G.keyWait = 0;
        StopMusic();
        PlayMusic(11);
        Form1->Image3.Visible = false;
        Screen().SetFont(Form1->Label1);
        Screen().brushStyle = TBrushStyle::Solid;
        ClearScreen();
        std::memcpy(&G.statusBackup, &G.myStatus, sizeof G.statusBackup);
        G.endingTicks = 0;
        G.endingWait = WaitAfter(0);
        G.subStep = 1;
        return;
    }
    // A wait w lasts w + 1 calls, since the step moves on only when the count exceeds w: after
    // step 0, step 1 stays for 116 calls.
    if (step <= 37 && step % 2 == 1) {
        G.endingTicks += 1;
        if (G.endingTicks > G.endingWait) G.subStep += 1;
        return;
    }
    if (step <= 38) {
        DrawStep(step);
        G.endingTicks = 0;
        // Step 38 draws the last letter and jumps straight to 100, skipping the step numbers
        // between.
        if (step == 38) {
            G.subStep = 100;
        } else {
            G.endingWait = WaitAfter(step);
            G.subStep += 1;
        }
        return;
    }
    // Without sound, or with no music playing, a fixed 100-call pause follows; otherwise this step
    // repeats until the player reports Stopped, then clears the screen and pauses 20.
    if (step == 100) {
        // When the music never started there is nothing to wait for: the
        // ending goes on as with sound off.
        if (G.setting.soundOff != 0 || G.musicPlaying == 0) {
            G.endingWait = 100;
            G.endingTicks = 0;
            G.subStep = 101;
        } else if (Form1->MPlay2.Mode() == TMPMode::Stopped) {
            ClearScreen();
            StopMusic();
            G.endingWait = 20;
            G.endingTicks = 0;
            G.subStep = 101;
        }
        return;
    }
    if (step == 101) {
        G.endingTicks += 1;
        if (G.endingTicks > G.endingWait) G.subStep = 102;
        return;
    }
    if (step == 102) FinishEnding();
}

int32_t CorrectRate(const MY_STATUS_ST& s) {
    // No questions asked gives 0; otherwise the rate truncates, so 2 right of 3 gives 66.
    if (s.questionsAsked <= 0) return 0;
    // Widened so that a huge count cannot overflow the multiplication.
    return static_cast<int32_t>(static_cast<int64_t>(s.questionsRight) * 100 / s.questionsAsked);
}

void RunResults() {
    // Draws only on the call that finds subStep 0, then sets it to 1 so later calls do nothing.
    if (G.subStep != 0) return;
    MY_STATUS_ST& s = G.myStatus;
    G.keyWait = 0;
    StopMusic();
    // The backup is taken before the counts are raised, so it keeps their real values.
    std::memcpy(&G.statusBackup, &s, sizeof G.statusBackup);
    // A zero or negative count is shown as 1 on this screen.
    if (s.questionsAsked <= 0) s.questionsAsked = 1;
    if (s.questionsRight <= 0) s.questionsRight = 1;
    Form1->Image3.Visible = false;
    TCanvas& screen = Screen();
    screen.SetFont(Form1->Label1);
    screen.brushColor = clBlack;
    ClearScreen();
    screen.SetFont(Form1->Label3);
    screen.fontColor = clCyan;
    screen.TextOut(176, 16, "!!! PERFECT CLEAR !!!");
    screen.SetFont(Form1->Label1);
    char line[128];
    std::snprintf(line, sizeof line, SJ("勇　者　：　%s"), HeroName(s.hero));
    screen.TextOut(192, 70, line);
    std::snprintf(line, sizeof line, SJ("レベル　：　%10d"), s.level);
    screen.TextOut(192, 90, line);
    std::snprintf(line, sizeof line, SJ("経験値　：　%10d"), s.exp);
    screen.TextOut(192, 110, line);
    std::snprintf(line, sizeof line, SJ("出題数　：　%10d"), s.questionsAsked);
    screen.TextOut(192, 150, line);
    std::snprintf(line, sizeof line, SJ("正解数　：　%10d"), s.questionsRight);
    screen.TextOut(192, 170, line);
    std::snprintf(line, sizeof line, SJ("正解率　：　%7d ％"), CorrectRate(s));
    screen.TextOut(192, 190, line);
    std::snprintf(line, sizeof line, SJ("移動歩数：　%10d"), s.steps);
    screen.TextOut(192, 230, line);
    screen.SetFont(Form1->Label3);
    screen.fontColor = clYellow;
    screen.TextOut(152, 286, "Thank you for your playing!");
    screen.SetFont(Form1->Label5);
    screen.fontColor = clLightGreen;
    screen.TextOut(180, 308, "THE END");
    G.subStep = 1;
}
