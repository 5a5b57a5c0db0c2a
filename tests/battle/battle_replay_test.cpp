// One whole random battle played through the real frame tick, both timers and
// the key latch on the headless clock: the encounter, three questions (right,
// wrong, right) and the victory. The first run plays it like a player who
// reads the screen and records the keys; the second replays those keys and
// must end in exactly the same state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "battle/battle_common.h"
#include "data/files/sjis.h"
#include "menu/status_window.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "present/screen.h"
#include "support/headless.h"

namespace {

constexpr int32_t kEnemy = 9;
constexpr int kTickLimit = 20000;

void SetSjis(char* dst, size_t size, const char* utf8) {
    std::memset(dst, 0, size);
    std::strncpy(dst, SJ(utf8), size - 1);
}

// The state a walk step leaves when an enemy shows up.
void SetUpBattle() {
    G.mapNo = 0;
    G.heroX = 20;
    G.heroY = 20;
    G.viewX = G.heroX * 16 - 96;
    G.viewY = G.heroY * 16 - 64;
    MY_STATUS_ST& me = G.myStatus;
    me.hero = 1;  // no mp: no skill lengthens the turns
    me.level = 3;
    me.hp = me.maxHp = 40;
    me.mp = 0;
    me.maxMp = 10;
    me.exp = 40;
    me.attack = 30;
    me.defence = 4;
    SetSjis(me.placeName, sizeof me.placeName, "ロゼレア平原");

    ENEMY_ST& e = G.gameData.enemy[kEnemy];
    SetSjis(e.name, sizeof e.name, "スライム");
    e.level = 3;
    e.maxHp = 50;  // a right answer takes 28 to 30: two are needed
    e.exp = 30;
    e.dropItem = 2;
    e.dropDivisor = 1;
    SetSjis(G.gameData.itemName[2], sizeof G.gameData.itemName[2], "やくそう");
    for (int item : {33, 47, 49, 50, 51}) {
        SetSjis(G.gameData.itemName[item], sizeof G.gameData.itemName[item], "名のある品");
    }

    const char* questions[3][5] = {
        {"日本でいちばん高い山はどれでしょう？", "富士山", "高尾山", "阿蘇山", "浅間山"},
        {"一年は何日でしょう？（うるう年ではない年）", "３６５日", "３６０日", "３６６日", "３００日"},
        {"水がこおる温度は何度でしょう？", "０度", "１０度", "５０度", "１００度"},
    };
    for (int q = 0; q < 3; ++q) {
        QUIZ_ST& quiz = G.quizBank[q];
        SetSjis(quiz.question, sizeof quiz.question, questions[q][0]);
        for (int a = 0; a < 4; ++a) SetSjis(quiz.answer[a], sizeof quiz.answer[a], questions[q][a + 1]);
    }
    G.gameData.fanQuestionCount = 0;
    G.gameData.generalQuestionCount = 3;
    me.quizMode = 1;

    // Something to see where the enemy's picture goes.
    TCanvas& sheet = Form1->Image1.Canvas;
    const int left = 32 * (kEnemy % 8), top = 32 * (kEnemy / 8);
    sheet.brushColor = RGBColor(40, 200, 90);
    sheet.FillRect({left + 6, top + 10, left + 26, top + 30});

    // The field as the walk left it.
    DrawStatusWindow();
    PresentMap();

    G.enemyNo = kEnemy;
    G.skillState = SKILL_NONE;
    G.returnScene = SCENE_FIELD;
    G.scene = SCENE_ENCOUNTER;
    G.subStep = 0;
    Form1->Timer1.Interval = 28;
    Form1->Timer1.Enabled = true;
}

// What the scripted player did, and what the run looked like.
struct Session {
    std::vector<InputEvent> keys;
    int questionsSeen = 0;
    bool shotQuestion = false, shotVerdict = false, shotWrong = false, shotBlow = false, shotVictory = false;
    int waitTicks = 0;
};
Session* session = nullptr;

void Press(int key) {
    InputEvent e;
    e.tick = Platform().Ticks();  // delivered before the next tick, as here
    e.kind = InputEvent::Key;
    e.key = key;
    session->keys.push_back(e);
    FormKeyDown(key);
}

void Shot(bool* taken, const char* name) {
    if (*taken) return;
    *taken = true;
    EXPECT_TRUE(zqtest::Screenshot(name)) << name;
}

// A player who reads the screen: fights, answers right, wrong, right, and
// confirms the victory, each after a short look.
void PlayerTick() {
    Timer1Timer();
    Session& s = *session;
    if (Platform().Ticks() > kTickLimit) {
        ADD_FAILURE() << "the battle did not end";
        Form1->Close();
        return;
    }
    if (G.scene == SCENE_ENCOUNTER && G.subStep == 66 && G.keyWait == 1) {
        if (++s.waitTicks >= 10) {
            s.waitTicks = 0;
            Press(0x31);
        }
    } else if (G.scene == SCENE_QUIZ && G.quizStep == 401 && G.keyWait == 1) {
        if (s.waitTicks == 0) s.questionsSeen += 1;
        if (++s.waitTicks >= 40) {
            Shot(&s.shotQuestion, "battle_question.png");
            s.waitTicks = 0;
            const int32_t answer = s.questionsSeen == 2 ? (G.rightAnswer + 1) % 4 : G.rightAnswer;
            // The second answer comes from the numeric keypad.
            Press((s.questionsSeen == 2 ? 0x61 : 0x31) + answer);
        }
    } else if (G.scene == SCENE_QUIZ && G.quizStep == 403) {
        Shot(G.answeredRight ? &s.shotVerdict : &s.shotWrong,
             G.answeredRight ? "battle_verdict.png" : "battle_wrong.png");
    } else if (G.scene == SCENE_ENEMY_TURN && G.subStep == 30) {
        Shot(&s.shotBlow, "battle_blow.png");
    } else if (G.scene == SCENE_VICTORY && G.subStep == 57 && G.keyWait == 1) {
        if (++s.waitTicks >= 20) {
            Shot(&s.shotVictory, "battle_victory.png");
            s.waitTicks = 0;
            Press(13);
        }
    } else if (G.scene == SCENE_FIELD) {
        Form1->Close();
    }
}

void StartBattle(void (*tick)()) {
    zqtest::StartHeadless();
    Form1->OnShow = SetUpBattle;
    Form1->OnKeyDown = FormKeyDown;
    Form1->Timer1.OnTimer = tick;
    Form1->Timer2.OnTimer = Timer2Timer;
}

void StopAtField() {
    Timer1Timer();
    if (G.scene == SCENE_FIELD || Platform().Ticks() > kTickLimit) Form1->Close();
}

TEST(BattleReplayTest, RightWrongRightWinsAndReplaysTheSame) {
    Session played;
    session = &played;
    StartBattle(PlayerTick);
    Platform().Run(*Form1);
    session = nullptr;

    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(played.questionsSeen, 3);
    EXPECT_EQ(G.myStatus.questionsAsked, 3);
    EXPECT_EQ(G.myStatus.questionsRight, 2);
    EXPECT_EQ(G.enemyHp, 0);
    EXPECT_EQ(G.questionsThisBattle, 3);
    // 40 + 30 passes 48 (level 4), not 80.
    EXPECT_EQ(G.myStatus.exp, 70);
    EXPECT_EQ(G.myStatus.level, 4);
    EXPECT_EQ(G.myStatus.hp, G.myStatus.maxHp);
    EXPECT_EQ(ItemCount(G.myStatus, 2), 1);
    EXPECT_FALSE(Form1->Timer2.Enabled);
    EXPECT_EQ(Form1->Image4.Left, 0);
    EXPECT_EQ(Form1->Image4.Top, 0);
    EXPECT_TRUE(played.shotQuestion && played.shotVerdict && played.shotWrong && played.shotBlow &&
                played.shotVictory);
    ASSERT_EQ(played.keys.size(), 5u);
    const MY_STATUS_ST result = G.myStatus;
    const int64_t ticks = Platform().Ticks();

    // The recorded keys alone replay the same battle.
    StartBattle(StopAtField);
    Platform().SetInput(played.keys);
    Platform().Run(*Form1);
    EXPECT_EQ(G.scene, SCENE_FIELD);
    EXPECT_EQ(Platform().Ticks(), ticks);
    EXPECT_EQ(0, std::memcmp(&result, &G.myStatus, sizeof result));
}

}  // namespace
