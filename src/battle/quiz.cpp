/*
 * SceneQuiz runs once a frame and steps a question through four phases: a heading, loading a drawn
 * question, the question turn, and the outcome. The heading and the turn are long step counters
 * (subStep and quizStep in G) that other frames keep advancing, some every frame and some every
 * second, fourth or sixth frame. The turn crawls out the text, shows the choices and clock, judges
 * the key, then plays the hero's blow, the enemy turn or the dodge. The skill state, combo and
 * chosen answer live in G and carry from one phase to the next. Random draws happen in a fixed
 * order so each question consumes them the same way.
 */
#include "battle/quiz.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/battle_common.h"
#include "battle/encounter.h"
#include "battle/formulas.h"
#include "battle/missed_questions.h"
#include "battle/question.h"
#include "data/files/sjis.h"
#include "data/random.h"
#include "menu/status_window.h"
#include "platform/font.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

// Phases of a question.
constexpr int32_t kPhaseHeading = 0, kPhaseLoad = 1, kPhaseTurn = 2, kPhaseOutcome = 3;

// Steps of the heading (subStep).
constexpr int32_t kIntroSkills = 64, kIntroSkillShown = 200, kIntroDone = 220;

// Steps of the question turn (quizStep).
constexpr int32_t kTurnChoices = 400, kTurnClock = 401, kTurnVerdict = 402;
// Between these marks the step only counts frames: 403 to 419 every sixth frame after the verdict,
// 421 to 439 every fourth frame after the hero's blow, 441 to 449 every second frame, and 501 to
// 519 every sixth frame after the dodge.
constexpr int32_t kTurnVerdictEnd = 419, kTurnBlow = 420, kTurnBlowEnd = 439;
constexpr int32_t kTurnAfterBlow = 440, kTurnDone = 450;
constexpr int32_t kTurnDodge = 500, kTurnDodgeEnd = 520;

// A time-out leaves this in chosenAnswer: no choice is marked.
constexpr int32_t kNoChoice = 99;

constexpr int32_t kSeHit = 3, kSeRight = 6, kSeWrong = 7, kSeSkill = 8;
constexpr int32_t kCompassItem = 8;

constexpr TColor kHeroSkillColour = clLightBlue;
constexpr TColor kEnemySkillColour = clRed;
constexpr TColor kRightColour = clLightRed;
constexpr TColor kWrongColour = clLightBlue;
constexpr TColor kGreyedColour = clDarkGrey64;

// Lines are 17 pixels apart; a line holds 33 full-width characters.
constexpr int32_t kTextLeft = 12, kTextRightLimit = 406, kLineHeight = 17, kCharWidth = 12;

TCanvas& Screen() { return Form1->Image4.Canvas; }

void RedrawScreen() {
    DrawStatusWindow();
    PresentMap();
    DrawEnemyWindow();
}

// QuestionIntro returns before asking for a message when no skill fired, so the empty string for
// HEADING_NONE is never drawn there.
const char* HeadingSkillMessage(HeadingSkill s) {
    switch (s) {
        case HEADING_ENEMY_HEAL:
            return SJ("敵の特技【 体力治療 】が発動！");
        case HEADING_ENEMY_HASTE:
            return SJ("敵の特技【 時間加速 】が発動！");
        case HEADING_ENEMY_CANCEL:
            return SJ("敵の特技【 特技消滅 】が発動！");
        case HEADING_PONDER:
            return SJ("特技【 熟考 】が発動！");
        case HEADING_CHATTER:
            return SJ("特技【 漫談 】が発動！");
        case HEADING_RECKLESS:
            return SJ("特技【 捨て身 】が発動！");
        case HEADING_INSIGHT:
            return SJ("特技【 透視 】が発動！");
        case HEADING_COMPASS:
            return SJ("光の羅針盤が輝いた！");
        case HEADING_NONE:
            break;
    }
    return "";
}

// Spends mp on a skill that needs it; mp is a 16-bit field.
void SpendMp(int32_t cost) { G.myStatus.mp = static_cast<int16_t>(G.myStatus.mp - cost); }

// Where choice i is written: two columns, two lines.
constexpr int kChoiceLeft[2] = {8, 212}, kChoiceTop[2] = {340, 357};
// Choice 0 is top left, 1 top right, 2 bottom left and 3 bottom right.
int ChoiceLeft(int i) { return kChoiceLeft[i % 2]; }
int ChoiceTop(int i) { return kChoiceTop[i / 2]; }

// Shared by drawing and by QuizKeyAt, so a click box is exactly as wide as the text drawn for that
// choice.
void ChoiceText(int i, char (&line)[48]) {
    std::snprintf(line, sizeof line, SJ("【%1d】%s"), i + 1, G.answerText[i]);
}

void DrawChoice(TCanvas& c, int i, TColor colour) {
    char line[48];
    ChoiceText(i, line);
    c.fontColor = colour;
    c.TextOut(ChoiceLeft(i), ChoiceTop(i), line);
}

// The four key codes in each range must be consecutive, because the chosen answer is the key minus
// the first one, and QuizKeyAt returns kKey1 + i.
bool IsAnswerKey(int32_t key) { return (key >= kKey1 && key <= kKey4) || (key >= kPad1 && key <= kPad4); }

// A right answer marks the right choice; a wrong one marks the chosen choice, and after a time-out
// chosenAnswer is 99, so no choice is marked.
void DrawVerdict(TCanvas& c) {
    c.SetFont(Form1->Label2);
    if (G.answeredRight != 0) {
        for (int i = 0; i < 4; ++i) DrawChoice(c, i, i == G.rightAnswer ? kRightColour : clWhite);
        c.SetFont(Form1->Label3);
        c.fontColor = kRightColour;
        // A combo of 3 shows "!!!! 3 HIT COMBO !!!!"; the first right answer in a row shows the
        // plain message instead.
        if (G.combo < 2) {
            c.TextOut(10, 300, SJ("！！正解！！"));
        } else {
            char line[48];
            std::snprintf(line, sizeof line, "!!!! %d HIT COMBO !!!!", G.combo);
            c.TextOut(10, 300, line);
        }
    } else {
        for (int i = 0; i < 4; ++i) DrawChoice(c, i, i == G.chosenAnswer ? kWrongColour : clWhite);
        c.SetFont(Form1->Label3);
        c.fontColor = kWrongColour;
        c.TextOut(10, 300, SJ("××不正解××"));
    }
}

void PlayHeroBlow(TCanvas& c) {
    const bool shout = HeroBlow();
    c.SetFont(Form1->Label1);
    int32_t line = 305;
    // With the shout its banner takes the top line, so the damage line moves down from 305 to 345,
    // and the skill sound plays in place of the hit sound.
    if (shout) {
        line = 345;
        PlaySe(kSeSkill);
        DrawStatusWindow();
        PresentMap();
        c.brushColor = clBlack;
        c.SetFont(Form1->Label4);
        c.fontColor = kHeroSkillColour;
        c.TextOut(12, 300, SJ("特技【 シャウト 】が発動！"));
        c.SetFont(Form1->Label1);
    }
    char text[96];
    std::snprintf(text, sizeof text, SJ("敵に %d ポイントのダメージを与えた！"), G.damage);
    c.TextOut(12, line, text);
    // The subtraction is done in 64 bits and held at 0, so the outcome phase sees exactly 0 for a
    // fallen enemy.
    G.enemyHp = static_cast<int32_t>(std::max<int64_t>(int64_t{G.enemyHp} - G.damage, 0));
    DrawEnemyWindow();
    if (!shout) PlaySe(kSeHit);
}

}  // namespace

// Enemy skills are tried before the hero's. Haste cannot replace ponder, and ponder and chatter
// can only fire before the battle's first question is loaded, because LoadQuestion raises
// questionsThisBattle only after the heading.
HeadingSkill TryHeadingSkills() {
    MY_STATUS_ST& me = G.myStatus;
    const ENEMY_ST& enemy = CurrentEnemy();
    // Conditions are taken left to right: a roll is drawn only when the
    // conditions before it hold, which keeps the draws in their order.
    if (EnemySkillRoll() && HasEnemySkill(ENEMY_SKILL_HEAL)) {
        // With maxHp 250 and enemyHp 240, the heal adds 25 and the result is held at 250.
        G.enemyHp = std::min<int32_t>(G.enemyHp + enemy.maxHp / 10, enemy.maxHp);
        G.enemyHp = std::max<int32_t>(G.enemyHp, 0);
        return HEADING_ENEMY_HEAL;
    }
    if (EnemySkillRoll() && HasEnemySkill(ENEMY_SKILL_HASTE) && G.skillState != SKILL_PONDER) {
        G.skillState = SKILL_HASTE;
        return HEADING_ENEMY_HASTE;
    }
    if (EnemySkillRoll() && HasEnemySkill(ENEMY_SKILL_CANCEL)) {
        G.skillState = SKILL_NONE;
        return HEADING_ENEMY_CANCEL;
    }
    if (me.hero == 0 && me.mp >= 5 && HeroSkillRoll() && G.questionsThisBattle == 0) {
        G.skillState = SKILL_PONDER;
        SpendMp(5);
        return HEADING_PONDER;
    }
    if (me.hero == 1 && me.mp >= 5 && HeroSkillRoll() && G.questionsThisBattle == 0) {
        G.skillState = SKILL_CHATTER;
        SpendMp(5);
        return HEADING_CHATTER;
    }
    if (me.hero == 2 && me.mp >= 3 && HeroSkillRoll()) {
        G.skillState = SKILL_RECKLESS;
        SpendMp(3);
        return HEADING_RECKLESS;
    }
    // Hero 1 can get insight on any question, but only when chatter did not fire first on this
    // heading.
    if (me.hero == 1 && me.mp >= 2 && HeroSkillRoll()) {
        G.skillState = SKILL_INSIGHT;
        SpendMp(2);
        return HEADING_INSIGHT;
    }
    // The compass grants insight one time in 16 and costs no mp.
    if (HasKeyItem(kCompassItem) && Rand() % 16 == 0) {
        G.skillState = SKILL_INSIGHT;
        return HEADING_COMPASS;
    }
    return HEADING_NONE;
}

// The clock shows answerTime / 4, so a start of 81 shows TIME:20.
int32_t AnswerClockStart() {
    switch (G.skillState) {
        case SKILL_RECKLESS:
            return 23;
        case SKILL_PONDER:
            return 91;
        case SKILL_HASTE:
            return 39;
        default:
            return 81;
    }
}

// Each multiplier divides in integers, one after the other: a base of 100 becomes 260 under
// reckless, and then 416 with the shout, before Saturate32 brings it back to 32 bits.
bool HeroBlow() {
    HeroDamage();
    int64_t damage = G.damage;
    if (G.skillState == SKILL_RECKLESS) damage = damage * 26 / 10;
    bool shout = false;
    if (G.myStatus.hero == 0 && G.myStatus.mp >= 3 && HeroSkillRoll()) {
        SpendMp(3);
        damage = damage * 160 / 100;
        shout = true;
    }
    G.damage = Saturate32(damage);
    return shout;
}

bool EnemyBlow() {
    G.enemySkill = 0;
    EnemyDamage();
    // The dodge is checked before any enemy skill roll, so a dodged blow draws no skill rolls and
    // leaves damage as EnemyDamage set it.
    if (G.myStatus.hero == 2 && G.myStatus.mp >= 2 && Rand() % 16 == 5) return true;
    int64_t damage = G.damage;
    // Each skill is rolled in turn; a later one overrides an earlier one.
    if (EnemySkillRoll() && HasEnemySkill(ENEMY_SKILL_CRITICAL)) {
        G.enemySkill = ENEMY_SKILL_CRITICAL;
        damage = damage * 135 / 100;
    }
    if (EnemySkillRoll() && HasEnemySkill(ENEMY_SKILL_TORNADO)) {
        G.enemySkill = ENEMY_SKILL_TORNADO;
        damage = G.myStatus.hp / 2;
    }
    if (EnemySkillRoll() && HasEnemySkill(ENEMY_SKILL_EXPLOSION)) {
        G.enemySkill = ENEMY_SKILL_EXPLOSION;
        // Explosion leaves the hero on 1 hp and the enemy on 1 hp; reckless still multiplies
        // afterwards, so with hp 100 the blow becomes 99 * 18 / 10 = 178.
        damage = G.myStatus.hp - 1;
        G.enemyHp = 1;
    }
    if (G.skillState == SKILL_RECKLESS) damage = damage * 18 / 10;
    G.damage = Saturate32(damage);
    return false;
}

int32_t RollDrop() {
    const ENEMY_ST& enemy = CurrentEnemy();
    // The number is drawn before the divisor is checked, so RollDrop takes one draw whatever the
    // enemy. With a divisor of 8, the item drops when the draw % 8 is 4.
    const int32_t draw = Rand();
    // A divisor of 0 or below cannot be divided by: such an enemy drops nothing.
    if (enemy.dropDivisor <= 0) return 0;
    return draw % enemy.dropDivisor == enemy.dropDivisor / 2 ? enemy.dropItem : 0;
}

// The heading waits 63 frames (one subStep per frame) before rolling skills at step 64. If no
// skill fires, the heading ends at once. If one fires, its banner stays for 20 steps of four
// frames each, from 200 to 219. The heading begins at subStep 0, which the load phase resets for
// the next question.
bool QuestionIntro() {
    TCanvas& c = Screen();
    const int32_t step = G.subStep;
    if (step == 0) {
        // Reckless and insight last for one question only.
        if (G.skillState == SKILL_INSIGHT || G.skillState == SKILL_RECKLESS) G.skillState = SKILL_NONE;
        c.SetFont(Form1->Label4);
        c.fontColor = clYellow;
        ClearMessageArea();
        c.TextOut(170, 320, SJ("問　題"));
        c.SetFont(Form1->Label2);
        G.subStep += 1;
        // Counted once per heading, even though the question is only drawn in the load phase that
        // follows.
        G.myStatus.questionsAsked += 1;
        return false;
    }
    if (step < kIntroSkills) {
        G.subStep += 1;
        return false;
    }
    if (step == kIntroSkills) {
        const HeadingSkill skill = TryHeadingSkills();
        if (skill == HEADING_NONE) return true;
        PlaySe(kSeSkill);
        // Redrawn after the skill's cost, so the status window shows the new mp.
        RedrawScreen();
        const bool enemySkill =
            skill == HEADING_ENEMY_HEAL || skill == HEADING_ENEMY_HASTE || skill == HEADING_ENEMY_CANCEL;
        c.SetFont(Form1->Label4);
        c.fontColor = enemySkill ? kEnemySkillColour : kHeroSkillColour;
        c.TextOut(16, 320, HeadingSkillMessage(skill));
        c.SetFont(Form1->Label1);
        G.subStep = kIntroSkillShown;
        return false;
    }
    if (step < kIntroDone) {
        G.keyWait = 0;
        if (G.frameCount % 4 == 0) G.subStep += 1;
        return false;
    }
    StopSe();
    return true;
}

// Below step 400, quizStep is the byte index into questionText, so the crawl depends on the
// question's Shift-JIS text being made of two-byte characters.
bool QuestionTurn() {
    TCanvas& c = Screen();
    c.SetFont(Form1->Label2);
    c.fontColor = clWhite;
    const int32_t step = G.quizStep;

    if (step < kTurnChoices) {
        if (G.frameCount % 2 == 0 && G.questionText[step] != 0) {
            // One character (two bytes) every second frame.
            G.keyWait = 0;
            const char ch[3] = {G.questionText[step], G.questionText[step + 1], '\0'};
            G.quizStep += 2;
            c.TextOut(G.textX, G.textY, ch);
            G.textX += kCharWidth;
            if (G.textX >= kTextRightLimit) {
                G.textX = kTextLeft;
                G.textY += kLineHeight;
            }
        } else if (G.questionText[step] == 0) {
            G.quizStep = kTurnChoices;
        }
        return false;
    }
    if (step == kTurnChoices) {
        // The two greyed choices are drawn for every question, so the draws
        // do not depend on whether insight is in force.
        int32_t w1, w2;
        do {
            w1 = Rand() % 4;
        } while (w1 == G.rightAnswer);
        do {
            w2 = Rand() % 4;
        } while (w2 == G.rightAnswer || w2 == w1);
        for (int i = 0; i < 4; ++i) {
            const bool greyed = G.skillState == SKILL_INSIGHT && (i == w1 || i == w2);
            DrawChoice(c, i, greyed ? kGreyedColour : clWhite);
        }
        // The clock starts only after all four choices are drawn; Timer2 runs only while the
        // answer is awaited.
        G.answerTime = AnswerClockStart();
        Form1->Timer2.Enabled = true;
        G.quizStep = kTurnClock;
        return false;
    }
    if (step == kTurnClock) {
        char clock[16];
        std::snprintf(clock, sizeof clock, "TIME:%02d", G.answerTime / 4);
        c.SetFont(Form1->Label4);
        if (G.skillState == SKILL_PONDER) {
            c.fontColor = clYellow;
        } else if (G.skillState == SKILL_RECKLESS || G.skillState == SKILL_HASTE) {
            c.fontColor = clCyan;
        }
        c.TextOut(165, 38, clock);
        G.keyWait = 1;
        if (IsAnswerKey(G.keyCode)) {
            // A pad key is counted from kPad1 and a number key from kKey1, so the third key of
            // either range chooses answer 2, the bottom-left choice.
            G.chosenAnswer = G.keyCode >= kPad1 ? G.keyCode - kPad1 : G.keyCode - kKey1;
            if (G.chosenAnswer == G.rightAnswer) {
                G.myStatus.questionsRight += 1;
                PlaySe(kSeRight);
                G.answeredRight = 1;
                G.combo += 1;
            } else {
                PlaySe(kSeWrong);
                G.answeredRight = 0;
                G.combo = 0;
            }
        } else if (G.answerTime < 0) {
            // Running out of time counts as wrong, silently and unmarked.
            G.answeredRight = 0;
            G.combo = 0;
            G.chosenAnswer = kNoChoice;
        } else {
            return false;
        }
        // questionNo and chosenAnswer still belong to this question here, so wrong answers and
        // time-outs are both recorded.
        if (G.answeredRight == 0) RecordMissedQuestion();
        Form1->Timer2.Enabled = false;
        G.keyWait = 0;
        // The key is cleared so that it is not read again as an answer on a later frame.
        G.keyCode = 0;
        G.quizStep = kTurnVerdict;
        RedrawScreen();
        return false;
    }
    if (step == kTurnVerdict) {
        Form1->Timer2.Enabled = false;
        G.keyWait = 0;
        DrawVerdict(c);
        G.quizStep += 1;
        return false;
    }
    if (step < kTurnBlow) {
        if (G.frameCount % 6 == 0) {
            G.quizStep += 1;
            if (G.quizStep == kTurnVerdictEnd) StopSe();
        }
        return false;
    }
    // A right answer plays the hero's blow and then counts down from 421. A dodge goes to step
    // 500. Any other wrong answer hands over to the enemy turn.
    if (step == kTurnBlow) {
        ClearMessageArea();
        if (G.answeredRight != 0) {
            PlayHeroBlow(c);
            G.quizStep += 1;
            return false;
        }
        if (EnemyBlow()) {
            G.quizStep = kTurnDodge;
            return false;
        }
        // The enemy turn takes the damage and comes back to this step.
        G.quizStep = kTurnAfterBlow;
        ChangeScene(SCENE_ENEMY_TURN, SCENE_QUIZ);
        return false;
    }
    if (step < kTurnAfterBlow) {
        if (G.frameCount % 4 == 0) {
            G.quizStep += 1;
            if (G.quizStep == kTurnBlowEnd) StopSe();
        }
        return false;
    }
    // Clears the message area and redraws the enemy window once the blow (or the enemy turn) is
    // over, before the short pause to step 450.
    if (step == kTurnAfterBlow) {
        G.keyWait = 0;
        ClearMessageArea();
        DrawEnemyWindow();
        G.quizStep += 1;
        return false;
    }
    if (step < kTurnDone) {
        G.keyWait = 0;
        if (G.frameCount % 2 == 0) G.quizStep += 1;
        return false;
    }
    if (step == kTurnDone) {
        G.keyWait = 0;
        return true;
    }
    // The drunken fist's mp is spent here, because EnemyBlow only reports the dodge.
    if (step == kTurnDodge) {
        ClearMessageArea();
        c.SetFont(Form1->Label4);
        c.fontColor = kHeroSkillColour;
        c.TextOut(16, 320, SJ("特技【 酔拳 】が発動！"));
        SpendMp(2);
        PlaySe(kSeSkill);
        G.quizStep += 1;
        return false;
    }
    if (step < kTurnDodgeEnd) {
        G.keyWait = 0;
        if (G.frameCount % 6 == 0) G.quizStep += 1;
        return false;
    }
    // A dodge ends the turn directly, without the after-blow steps at 440 to 450.
    if (step == kTurnDodgeEnd) {
        StopSe();
        G.keyWait = 0;
        RedrawScreen();
        return true;
    }
    return false;
}

void SceneQuiz() {
    switch (G.quizPhase) {
        case kPhaseHeading:
            if (QuestionIntro()) G.quizPhase = kPhaseLoad;
            break;
        case kPhaseLoad:
            G.subStep = 0;
            LoadQuestion(PickQuestion());
            G.quizPhase = kPhaseTurn;
            break;
        case kPhaseTurn:
            if (QuestionTurn()) G.quizPhase = kPhaseOutcome;
            break;
        case kPhaseOutcome:
            // A living enemy sends the battle back to the heading with quizStep reset; the skill
            // state carries over, except for the insight and reckless states that the heading
            // clears.
            if (G.enemyHp != 0) {
                G.quizStep = 0;
                G.quizPhase = kPhaseHeading;
                G.keyWait = 0;
                break;
            }
            G.expReward = CurrentEnemy().exp;
            G.dropReward = RollDrop();
            // The skill state is cleared so that ponder, haste or chatter does not carry into the
            // next battle.
            G.skillState = SKILL_NONE;
            ChangeScene(SCENE_VICTORY, -1);
            break;
        default:
            break;
    }
}

// Answers only while the clock is waiting at kTurnClock, the same step where QuestionTurn reads
// the key.
int QuizKeyAt(int x, int y) {
    if (G.scene != SCENE_QUIZ || G.quizPhase != kPhaseTurn || G.quizStep != kTurnClock) return 0;
    Font* font = Form1->Label2.font;
    if (!font) return 0;
    // Each choice's text, grown by two pixels above and below so that a
    // finger between the two lines still finds one (they meet halfway); a
    // long left choice ends where the right column begins.
    const int middle = (kChoiceTop[0] + font->CellHeight() + kChoiceTop[1]) / 2;
    for (int i = 0; i < 4; ++i) {
        char line[48];
        ChoiceText(i, line);
        const int left = ChoiceLeft(i);
        // A left choice is cut at the right column's x of 212; a right choice is cut at 576.
        const int right = std::min(left + font->TextWidth(line), i % 2 == 0 ? kChoiceLeft[1] : 576);
        const int top = i < 2 ? ChoiceTop(i) - 2 : middle;
        const int bottom = i < 2 ? middle : ChoiceTop(i) + font->CellHeight() + 2;
        if (x >= left && x < right && y >= top && y < bottom) return kKey1 + i;
    }
    return 0;
}
