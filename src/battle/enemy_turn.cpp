#include "battle/enemy_turn.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/battle_common.h"
#include "battle/encounter.h"
#include "data/files/sjis.h"
#include "data/game_data.h"
#include "data/random.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

constexpr int32_t kShakeEnd = 64;      // frames of a blow the hero survives
constexpr int32_t kDefeatShown = 192;  // frames the defeat message stays
constexpr int32_t kSeBlow = 2, kSeSkill = 8;
constexpr int32_t kMusicField = 1;

// Where a defeated hero wakes up: the castle, map 2, cell (54, 55).
constexpr int32_t kReviveMap = 2, kReviveX = 54, kReviveY = 55;
// The revival scene of the opening script.
constexpr int16_t kRevivalProgress = 60;

const char* EnemyAttackMessage(int32_t skill) {
    switch (skill) {
        case ENEMY_SKILL_CRITICAL:
            return SJ("敵の特技【 痛恨の一撃 】が発動！");
        case ENEMY_SKILL_TORNADO:
            return SJ("敵の特技【 竜巻 】が発動！");
        case ENEMY_SKILL_EXPLOSION:
            return SJ("敵の特技【 大爆発 】が発動！");
        default:
            return nullptr;
    }
}

void Defeat() {
    MY_STATUS_ST& me = G.myStatus;
    // Everything since the fight began is undone.
    me = G.statusBackup;
    me.hp = me.maxHp;
    me.mp = me.maxMp;
    me.zeroedOnDefeat = 0;
    G.mapNo = kReviveMap;
    G.heroX = kReviveX;
    G.heroY = kReviveY;
    G.viewX = kReviveX * 16 - 96;
    G.viewY = kReviveY * 16 - 64;
    if (G.scriptedBattle != 0) {
        // Losing a battle the story ordered loses the game.
        G.scriptedBattle = 0;
        LoadGameData();
        ChangeScene(SCENE_TITLE, -1);
        return;
    }
    std::memset(me.placeName, 0, sizeof me.placeName);
    std::strncpy(me.placeName, SJ("ロゼレア城"), sizeof me.placeName - 1);
    G.scriptedBattle = 0;
    DrawStatusWindow();
    PresentMap();
    PlayMusic(kMusicField);
    G.scriptNo = 0;
    G.progressBeforeRevival = me.scriptProgress[0];
    me.scriptProgress[0] = kRevivalProgress;
    ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
}

void DrawReport() {
    TCanvas& c = Form1->Image4.Canvas;
    // The status window blanks the screen, so the battle window is gone
    // while the blow is reported.
    DrawStatusWindow();
    c.brushColor = clBlack;
    c.SetFont(Form1->Label4);
    if (const char* message = EnemyAttackMessage(G.enemySkill)) {
        c.fontColor = clRed;
        c.TextOut(16, 300, message);
    }
    c.SetFont(Form1->Label2);
    char line[64];
    std::snprintf(line, sizeof line, SJ("%d ポイントのダメージを受けた"), G.damage);
    const bool dead = G.myStatus.hp == 0;
    c.fontColor = dead ? clRed : clYellow;
    c.TextOut(16, 335, line);
    if (dead) c.TextOut(16, 355, SJ("死んでしまった・・・"));
}

}  // namespace

void SceneEnemyTurn() {
    MY_STATUS_ST& me = G.myStatus;
    TImage& screen = Form1->Image4;
    if (G.subStep == 0) {
        // hp is a 16-bit field: the result is kept between 0 and its limit.
        const int64_t hp = std::clamp<int64_t>(int64_t{me.hp} - G.damage, 0, INT16_MAX);
        me.hp = static_cast<int16_t>(hp);
        if (me.hp == 0) StopMusic();
        PlaySe(G.enemySkill >= ENEMY_SKILL_CRITICAL ? kSeSkill : kSeBlow);
    }
    if (G.subStep < kShakeEnd && G.subStep % 3 == 0) {
        const int32_t top = Rand() % 17 - 8;
        const int32_t left = Rand() % 17 - 8;
        screen.Top = top;
        screen.Left = left;
    }
    if (G.subStep == kShakeEnd) {
        screen.Left = 0;
        screen.Top = 0;
        StopSe();
        if (me.hp != 0) {
            DrawStatusWindow();
            PresentMap();
            DrawEnemyWindow();
            ChangeScene(G.returnScene, -1);
            return;
        }
    }
    if (me.hp == 0 && G.subStep >= kDefeatShown) {
        Defeat();
        return;
    }
    DrawReport();
    G.subStep += 1;
}
