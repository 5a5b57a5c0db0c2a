/*
 * Runs the encounter scene one step per tick, keyed by subStep. Steps 0 to 62 wipe the window
 * block by block, and 63 frames it. Step 64 sets the enemy's hit points and draws the battle
 * window through DrawEnemyWindow, and 65 asks fight or flee; a scripted battle skips the question
 * and goes straight to the quiz. Step 66 waits for key 1 or 2. Steps 67 to 83 show the flight, 84
 * rolls FlightChance, and the roll either returns to the field or lets the enemy strike once
 * before the quiz. EncounterKeyAt turns clicks on the choice line into the same keys, but only at
 * step 66, and ResetQuiz clears the quiz state before every entry to the quiz.
 */
#include "battle/encounter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/battle_common.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "field/walk.h"
#include "menu/status_window.h"
#include "platform/font.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

// The battle window and the enemy picture inside it.
constexpr TRect kWindowInner{64, 32, 352, 256};
// White frames one and two pixels outside the black inner rectangle.
constexpr TRect kWindowFrame1{63, 31, 353, 257};
constexpr TRect kWindowFrame2{62, 30, 354, 258};
// The bar runs from x 80 to 330 and is 8 pixels tall; its red background is always the full 250
// pixels.
constexpr int32_t kBarLeft = 80, kBarTop = 238, kBarBottom = 246, kBarWidth = 250;
// Enemies 61 to 63 use the large pictures.
constexpr int32_t kBossFirst = 61, kBossLast = 63;
constexpr int32_t kMusicBattle = 3, kMusicField = 1;
constexpr int32_t kSeEncounter = 5;

// Steps of the encounter scene.
constexpr int32_t kStepFrame = 63, kStepWindow = 64, kStepAsk = 65, kStepChoose = 66;

// The fight-or-flee line, and where it is written.
constexpr const char* kChoiceLine = "【１】戦う  【２】逃げる";  // UTF-8
// Both the drawing at step 65 and the hit test in EncounterKeyAt use this position, so the
// clickable area follows the text.
constexpr int kChoiceLeft = 16, kChoiceTop = 345;
// Steps 67 and 68 clear the area and write the line, 69 to 83 are the fifteen dot steps, 85 is
// caught, and 86 to 97 are the wait.
constexpr int32_t kStepFleeing = 67, kStepFirstDot = 69, kStepRoll = 84, kStepCaught = 85;
constexpr int32_t kStepCaughtWaitEnd = 98, kStepEscaped = 100;

TCanvas& Screen() { return Form1->Image4.Canvas; }

// The enemy's name as a C string; the record's 16 bytes need not end in NUL.
void EnemyName(char (&out)[17]) {
    std::memcpy(out, CurrentEnemy().name, 16);
    out[16] = '\0';
}

void FrameBattleWindow(TCanvas& c) {
    c.brushColor = clWhite;
    c.FrameRect(kWindowFrame1);
    c.FrameRect(kWindowFrame2);
}

}  // namespace

// The roll at step 84 passes when Rand() % 100 <= chance, so 25 lets the draws 0 to 25 through.
// For example, hero 12 against enemy 22 gives d = -10 and 25; hero 22 against enemy 22 gives 50;
// any higher hero level gives 100.
int32_t FlightChance(int32_t heroLevel, int32_t enemyLevel) {
    if (enemyLevel == 99) return 100;
    const int32_t d = heroLevel - enemyLevel;
    if (d <= -10) return 25;
    if (d <= 0) return 50;
    return 100;
}

int32_t EnemyHpBarWidth(int32_t hp, int32_t maxHp) {
    // An enemy without hit points in its record shows an empty bar.
    if (maxHp <= 0) return 0;
    // The product is taken in 64 bits so a large hp cannot overflow, and the clamp keeps a
    // negative hp or one above the maximum inside the bar; for example, hp 30 of 120 gives 30 *
    // 250 / 120 = 62 pixels.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{hp} * kBarWidth / maxHp, 0, kBarWidth));
}

// Called at the start of a fight, at a scripted battle and after being caught, so each quiz begins
// at phase 0 with no combo.
void ResetQuiz() {
    G.quizPhase = 0;
    G.quizStep = 0;
    G.keyWait = 0;
    G.combo = 0;
    CloseIme();
}

void DrawEnemyWindow() {
    SeedRandomFromClock();
    TCanvas& c = Screen();
    const ENEMY_ST& enemy = CurrentEnemy();
    c.SetFont(Form1->Label1);
    FrameBattleWindow(c);
    c.brushColor = clBlack;
    c.FillRect(kWindowInner);

    const TCanvas& sheet = Form1->Image1.Canvas;
    const int32_t e = G.enemyNo;
    if (e >= kBossFirst && e <= kBossLast) {
        // The bosses have 64 x 64 pictures on the sheet's seventh and eighth rows.
        const int left = 64 * (e - kBossFirst + 1);
        // The 64 x 64 source is drawn into 160 x 160 pixels, two and a half times its size.
        c.CopyRect({128, 62, 288, 222}, sheet, {left, 192, left + 64, 256});
    } else {
        // The other enemies are 32 x 32 cells, eight to a sheet row; for example, e = 10 gives
        // left 64 and top 32, drawn three times larger into 96 x 96.
        const int left = 32 * (e % 8), top = 32 * (e / 8);
        c.CopyRect({160, 74, 256, 170}, sheet, {left, top, left + 32, top + 32});
    }

    char name[17];
    EnemyName(name);
    // A scripted battle shows only the name, lower down, with no hit points or level.
    if (G.scriptedBattle != 0) {
        c.TextOut(80, 218, name);
    } else {
        char line[32];
        c.TextOut(80, 196, name);
        std::snprintf(line, sizeof line, "%04d/%04d", G.enemyHp, static_cast<int>(enemy.maxHp));
        c.TextOut(80, 218, line);
        std::snprintf(line, sizeof line, "LEVEL %02d", static_cast<int>(enemy.level));
        c.TextOut(266, 218, line);
    }

    // Yellow is painted over the full red bar, so the red left showing is the hit points lost.
    const int32_t w = EnemyHpBarWidth(G.enemyHp, enemy.maxHp);
    c.brushColor = clRed;
    c.FillRect({kBarLeft, kBarTop, kBarLeft + kBarWidth, kBarBottom});
    c.brushColor = clYellow;
    c.FillRect({kBarLeft, kBarTop, kBarLeft + w, kBarBottom});

    Form1->Image3.Visible = false;
    c.brushColor = clBlack;
}

void SceneEncounter() {
    TCanvas& c = Screen();
    Form1->Image3.Visible = false;
    c.brushColor = clBlack;
    const int32_t step = G.subStep;

    // 63 blocks of 32 pixels make 7 rows of 9 and cover the whole 288 x 224 inner window. For
    // example, step 10 gives r = 1, an odd row, so col = 8 - 1 = 7 and the block at x 288..320, y
    // 64..96.
    if (step < kStepFrame) {
        // The encounter sound started here is stopped at step 64 by StopSe.
        if (step == 0) {
            StopMusic();
            PlaySe(kSeEncounter);
        }
        // One block a frame, snaking along the rows of the window.
        const int32_t r = step / 9;
        const int32_t col = (r % 2 == 0) ? step % 9 : 8 - step % 9;
        c.FillRect({64 + 32 * col, 32 + 32 * r, 96 + 32 * col, 64 + 32 * r});
        G.subStep += 1;
    } else if (step == kStepFrame) {
        FrameBattleWindow(c);
        G.subStep += 1;
    } else if (step == kStepWindow) {
        c.fontColor = clWhite;
        PickEnemy(1);
        // Hit points never go below 0, even for a record that says so.
        G.enemyHp = std::max<int32_t>(CurrentEnemy().maxHp, 0);
        // DrawEnemyWindow reads the enemyHp set just above for its numbers and its bar.
        DrawEnemyWindow();
        StopSe();
        G.subStep += 1;
    } else if (step == kStepAsk) {
        PlayMusic(kMusicBattle);
        if (G.scriptedBattle != 0) {
            // A scripted battle is fought without a choice.
            ResetQuiz();
            G.questionsThisBattle = 0;
            // SCENE_QUIZ comes after SCENE_ENCOUNTER in the dispatch order, so the quiz runs in
            // this same tick.
            ChangeScene(SCENE_QUIZ, -1);
            return;
        }
        c.SetFont(Form1->Label2);
        c.fontColor = clWhite;
        char name[17];
        EnemyName(name);
        char line[64];
        std::snprintf(line, sizeof line, SJ("%s が現れた！"), name);
        c.TextOut(16, 305, line);
        c.TextOut(16, 325, SJ("どうしますか？"));
        c.fontColor = clCyan;
        c.TextOut(kChoiceLeft, kChoiceTop, SJ(kChoiceLine));
        G.subStep += 1;
    } else if (step == kStepChoose) {
        // Keys other than 1 and 2 are dropped by clearing keyCode below, so a stray key does not
        // linger until the next step.
        G.keyWait = 1;
        if (G.keyCode == kKey1 || G.keyCode == kPad1) {
            ResetQuiz();
            G.questionsThisBattle = 0;
            // A defeat puts back the record as it was when the fight began.
            G.statusBackup = G.myStatus;
            ChangeScene(SCENE_QUIZ, -1);
            return;
        }
        if (G.keyCode == kKey2 || G.keyCode == kPad2) G.subStep += 1;
        G.keyCode = 0;
    } else if (step == kStepFleeing) {
        c.SetFont(Form1->Label2);
        c.brushColor = clBlack;
        ClearMessageArea();
        G.subStep += 1;
    } else if (step == kStepFleeing + 1) {
        c.TextOut(16, 305, SJ("逃げ出した！"));
        G.subStep += 1;
    } else if (step >= kStepFirstDot && step < kStepRoll) {
        // A dot is added only on frames divisible by 4, so the fifteen dots take about 60 frames;
        // x = 12 * step - 812 gives 16 at step 69 and 184 at step 83.
        if (G.frameCount % 4 == 0) {
            // Fifteen dots, 12 pixels apart from x = 16.
            c.TextOut(12 * step - 812, 325, SJ("・"));
            G.subStep += 1;
        }
    } else if (step == kStepRoll) {
        const ENEMY_ST& enemy = CurrentEnemy();
        const int32_t chance = FlightChance(G.myStatus.level, enemy.level);
        G.subStep = (Rand() % 100 <= chance) ? kStepEscaped : kStepCaught;
    } else if (step == kStepCaught) {
        c.fontColor = clRed;
        c.TextOut(16, 345, SJ("しかし回り込まれてしまった！"));
        c.fontColor = clWhite;
        // The record is backed up here as well, so a defeat after being caught restores the record
        // from before the fight.
        G.statusBackup = G.myStatus;
        G.subStep += 1;
    } else if (step > kStepCaught && step < kStepCaughtWaitEnd) {
        // Steps 86 to 97 each last until a frame divisible by 7, about 84 frames in all.
        if (G.frameCount % 7 == 0) G.subStep += 1;
    } else if (step == kStepCaughtWaitEnd) {
        // The enemy strikes once with a plain blow of its level, then the
        // quiz starts from its first phase.
        ResetQuiz();
        // enemySkill 0 shows no skill message in the enemy turn. The return scene SCENE_QUIZ is
        // where the enemy turn goes once the hero survives the blow, and SCENE_ENEMY_TURN is
        // tested after this scene, so the blow starts in this tick.
        G.damage = CurrentEnemy().level;
        G.enemySkill = 0;
        ChangeScene(SCENE_ENEMY_TURN, SCENE_QUIZ);
    } else if (step == kStepEscaped) {
        StopMusic();
        PlayMusic(kMusicField);
        DrawStatusWindow();
        PresentMap();
        // SCENE_FIELD is tested before SCENE_ENCOUNTER, so the field runs from the next tick.
        ChangeScene(SCENE_FIELD, -1);
    }
}

int EncounterKeyAt(int x, int y) {
    // Clicks count only while step 66 waits for the choice, and never in a scripted battle.
    if (G.scene != SCENE_ENCOUNTER || G.subStep != kStepChoose || G.scriptedBattle != 0) return 0;
    Font* font = Form1->Label2.font;
    // The clickable band reaches 2 pixels above and below the text cell.
    if (!font || y < kChoiceTop - 2 || y >= kChoiceTop + font->CellHeight() + 2) return 0;
    // 【１】戦う and 【２】逃げる, each its own text; the spaces between
    // them choose neither.
    const std::string line = SJ(kChoiceLine);
    // The text before 【２】 is the fight part; its trailing spaces are trimmed so the gap between
    // the choices is not clickable, while fleeStart is measured with the spaces included.
    const size_t split = line.find(SJ("【２】"));
    std::string fight = line.substr(0, split);
    while (!fight.empty() && fight.back() == ' ') fight.pop_back();
    const int fightEnd = kChoiceLeft + font->TextWidth(fight.c_str());
    const int fleeStart = kChoiceLeft + font->TextWidth(line.substr(0, split).c_str());
    const int fleeEnd = kChoiceLeft + font->TextWidth(line.c_str());
    if (x >= kChoiceLeft && x < fightEnd) return kKey1;
    // A click in the gap, or left or right of the line, returns 0.
    if (x >= fleeStart && x < fleeEnd) return kKey2;
    return 0;
}
