// A random battle against an enemy of the built game data, with questions of
// the real bank, played through the start sequence and the frame tick. The
// screenshots show real names, questions and answers in their windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "support/game_driver.h"
#include "support/headless.h"

namespace {

namespace fs = std::filesystem;

// A copy of the built game beside a fresh program folder, so the save file
// the start sequence creates lands in a throw-away place.
std::string CopyBuiltGame() {
    const fs::path bin(ZQ_BIN_DIR);
    if (!fs::exists(bin / "KT.DAT") || !fs::exists(bin / "QZ.DAT") || !fs::exists(bin / "pictures"))
        return {};
    std::string tmpl = (fs::temp_directory_path() / "zq-battle-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    fs::copy_file(bin / "KT.DAT", fs::path(tmpl) / "KT.DAT");
    fs::copy_file(bin / "QZ.DAT", fs::path(tmpl) / "QZ.DAT");
    fs::copy(bin / "pictures", fs::path(tmpl) / "pictures", fs::copy_options::recursive);
    return tmpl + "/";
}

// The first ordinary enemy without skills, so the turns keep their length.
int32_t PlainEnemy() {
    for (int32_t e = 1; e < 61; ++e) {
        const ENEMY_ST& r = G.gameData.enemy[e];
        if (r.maxHp >= 10 && r.name[0] != '\0' && r.skills[0] == 0 && r.skills[1] == 0 && r.skills[2] == 0 &&
            r.skills[3] == 0) {
            return e;
        }
    }
    return -1;
}

bool RunUntil(zqtest::GameDriver& game, bool (*done)(), int limit = 3000) {
    for (int i = 0; i < limit && !Form1->closed; ++i) {
        if (done()) return true;
        game.Tick();
    }
    return done();
}

bool ClockRunning() { return G.scene == SCENE_QUIZ && G.quizStep == 401 && G.keyWait == 1; }
bool VerdictShown() { return G.scene == SCENE_QUIZ && G.quizStep == 403; }
bool RewardsShown() { return G.scene == SCENE_VICTORY && G.subStep == 57; }

TEST(BattleRealDataTest, RightWrongRightAgainstABuiltEnemy) {
    const std::string dir = CopyBuiltGame();
    if (dir.empty()) {
        GTEST_SKIP() << "the built game data is not in " << ZQ_BIN_DIR;
    }
    zqtest::GameDriver game;
    ASSERT_TRUE(game.Start(dir)) << game.error();

    const int32_t enemyNo = PlainEnemy();
    ASSERT_GT(enemyNo, 0) << "no enemy without skills in the data";
    const ENEMY_ST& enemy = G.gameData.enemy[enemyNo];
    // One right answer must leave the enemy standing and two must fell it:
    // a blow of attack - (defence x 2 + 2) plus at most a tenth of attack.
    MY_STATUS_ST& me = G.myStatus;
    me.hero = 1;
    me.mp = 0;
    me.hp = me.maxHp = 500;
    me.defence = 0;
    me.attack = (enemy.maxHp + 1) / 2 + enemy.defence * 2 + 2;
    me.level = 5;
    me.exp = 124;
    const int32_t asked = me.questionsAsked, right = me.questionsRight;

    // As the walk leaves it when an enemy shows up.
    DrawStatusWindow();
    PresentMap();
    G.enemyNo = enemyNo;
    G.skillState = 0;
    ChangeScene(SCENE_ENCOUNTER, -1);
    ASSERT_TRUE(game.Press(0x31));

    for (int q = 0; q < 3; ++q) {
        ASSERT_TRUE(RunUntil(game, ClockRunning)) << "question " << q;
        game.Ticks(10);
        if (q == 0) {
            EXPECT_TRUE(zqtest::Screenshot("battle_real_question.png"));
        }
        const int32_t answer = q == 1 ? (G.rightAnswer + 1) % 4 : G.rightAnswer;
        ASSERT_TRUE(game.Press(0x31 + answer));
        ASSERT_TRUE(RunUntil(game, VerdictShown));
        if (q == 1) {
            EXPECT_TRUE(zqtest::Screenshot("battle_real_wrong.png"));
        }
        if (q == 0) {
            EXPECT_GT(G.enemyHp, 0);
        }
    }
    ASSERT_TRUE(RunUntil(game, RewardsShown));
    EXPECT_TRUE(zqtest::Screenshot("battle_real_victory.png"));
    ASSERT_TRUE(game.Press(13));
    ASSERT_TRUE(game.RunUntilScene(SCENE_FIELD));

    EXPECT_EQ(G.enemyHp, 0);
    EXPECT_EQ(me.questionsAsked, asked + 3);
    EXPECT_EQ(me.questionsRight, right + 2);
    EXPECT_EQ(me.exp, 124 + (G.setting.easyMode ? enemy.exp * 120 / 100 : enemy.exp));
    EXPECT_EQ(Form1->Image4.Left, 0);
    EXPECT_EQ(Form1->Image4.Top, 0);
    fs::remove_all(dir);
}

}  // namespace
