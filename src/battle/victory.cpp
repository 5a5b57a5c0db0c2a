#include "battle/victory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/game_state.h"
#include "app/scene_controller.h"
#include "battle/battle_common.h"
#include "battle/experience.h"
#include "data/files/sjis.h"
#include "menu/status_window.h"
#include "platform/form.h"
#include "present/screen.h"
#include "present/sound.h"

namespace {

constexpr int32_t kWipeSteps = 56;
constexpr int32_t kStepRewards = 56, kStepWait = 57;
constexpr int32_t kSeVictory = 1, kMusicField = 1;
constexpr int16_t kStatCap = 999;
constexpr int16_t kMaxLevel = INT16_MAX;
constexpr int32_t kLastConsumable = 3, kMaxConsumables = 9;
constexpr int32_t kItemNames = sizeof(G.gameData.itemName) / sizeof(G.gameData.itemName[0]);

struct Growth {
    int16_t maxHp, maxMp;
    int32_t attack, defence;
};

// Growth per level reached, by bracket of that level and by hero.
constexpr Growth kGrowth[7][3] = {
    {{7, 5, 4, 3}, {10, 4, 3, 4}, {12, 2, 5, 2}},   // 2 to 4
    {{7, 6, 4, 4}, {10, 4, 4, 5}, {12, 2, 5, 3}},   // 5 to 9
    {{8, 6, 5, 5}, {11, 5, 4, 6}, {13, 2, 5, 4}},   // 10 to 14
    {{8, 6, 5, 6}, {11, 5, 4, 7}, {14, 3, 6, 5}},   // 15 to 19
    {{9, 7, 6, 7}, {12, 6, 5, 8}, {15, 3, 7, 6}},   // 20 to 29
    {{9, 8, 7, 7}, {12, 6, 6, 9}, {16, 4, 8, 6}},   // 30 to 39
    {{10, 9, 9, 9}, {13, 6, 9, 9}, {16, 6, 9, 9}},  // 40 and above
};

int GrowthBracket(int32_t level) {
    if (level < 5) return 0;
    if (level < 10) return 1;
    if (level < 15) return 2;
    if (level < 20) return 3;
    if (level < 30) return 4;
    if (level < 40) return 5;
    return 6;
}

int16_t CappedStat(int32_t value) { return static_cast<int16_t>(value >= kStatCap ? kStatCap : value); }

// Puts a won item into the bag; a key item with no free place is lost.
void StoreItem(int32_t item) {
    MY_STATUS_ST& me = G.myStatus;
    if (item <= kLastConsumable) {
        int32_t& count = ItemCount(me, item);
        count += 1;
        if (count >= kMaxConsumables + 1) count = kMaxConsumables;
        return;
    }
    // A key item takes the first free place; with all six taken it is lost.
    for (int32_t& place : me.keyItems) {
        if (place == 0) {
            place = item;
            return;
        }
    }
}

void DrawEmptyBattleWindow(TCanvas& c) {
    c.brushColor = clWhite;
    c.FrameRect({63, 31, 353, 257});
    c.FrameRect({62, 30, 354, 258});
    c.brushColor = clBlack;
    c.FillRect({64, 32, 352, 256});
}

}  // namespace

int32_t ApplyLevelUps() {
    MY_STATUS_ST& me = G.myStatus;
    int32_t gained = 0;
    // A threshold held at the 32-bit limit can no longer be passed, and the
    // level field stops at its own limit.
    for (;;) {
        const int32_t threshold = NextLevelExp();
        if (threshold > me.exp || threshold == INT32_MAX || me.level >= kMaxLevel) break;
        me.level = static_cast<int16_t>(me.level + 1);
        if (me.hero >= 0 && me.hero <= 2) {
            const Growth& g = kGrowth[GrowthBracket(me.level)][me.hero];
            int32_t maxMp = me.maxMp + g.maxMp;
            if (me.level >= 50) maxMp += 3;
            me.maxHp = CappedStat(me.maxHp + g.maxHp);
            me.maxMp = CappedStat(maxMp);
            me.attack = Saturate32(int64_t{me.attack} + g.attack);
            me.defence = Saturate32(int64_t{me.defence} + g.defence);
        }
        me.hp = me.maxHp;
        gained += 1;
    }
    return gained;
}

void GrantVictoryRewards(VictoryLines* lines) {
    MY_STATUS_ST& me = G.myStatus;
    std::memset(lines, 0, sizeof *lines);
    if (G.setting.easyMode != 0) G.expReward = Saturate32(int64_t{G.expReward} * 120 / 100);
    std::snprintf(lines->exp, sizeof lines->exp, SJ("%d ポイントの経験値を獲得した。"), G.expReward);
    me.exp = Saturate32(int64_t{me.exp} + G.expReward);
    if (ApplyLevelUps() > 0) {
        std::snprintf(lines->level, sizeof lines->level, SJ("%s のレベルが上がった！！"), HeroName(me.hero));
    }
    // Only items with a place in the name table can be won: a negative number
    // or one past the table has no bag place and no name.
    const int32_t item = G.dropReward;
    if (item > 0 && item < kItemNames) {
        StoreItem(item);
        char name[33];
        std::memcpy(name, G.gameData.itemName[item], 32);
        name[32] = '\0';
        std::snprintf(lines->item, sizeof lines->item, SJ("アイテム『%s』を手に入れた！"), name);
    }
}

void SceneVictory() {
    TCanvas& c = Form1->Image4.Canvas;
    const int32_t step = G.subStep;
    if (step < kWipeSteps) {
        if (step == 0) {
            PlaySe(kSeVictory);
            StopMusic();
        }
        // Strips of 4 pixels wipe the battle window from the top.
        c.brushColor = clBlack;
        c.FillRect({64, 32 + 4 * step, 352, 36 + 4 * step});
        G.subStep += 1;
    } else if (step == kStepRewards) {
        StopSe();
        Form1->Image3.Visible = false;
        VictoryLines lines;
        GrantVictoryRewards(&lines);
        DrawStatusWindow();
        PresentMap();
        Form1->Image3.Visible = false;
        DrawEmptyBattleWindow(c);
        c.SetFont(Form1->Label1);
        if (lines.exp[0] != '\0') c.TextOut(12, 305, lines.exp);
        if (lines.level[0] != '\0') c.TextOut(12, 325, lines.level);
        if (lines.item[0] != '\0') c.TextOut(12, 345, lines.item);
        G.subStep += 1;
    } else if (step == kStepWait) {
        Form1->Image3.Visible = false;
        G.keyWait = 1;
        const int32_t key = G.keyCode;
        if (key != VK_RETURN && key != VK_SPACE && key != kKeyX && key != kKeyZ) return;
        DrawStatusWindow();
        PresentMap();
        G.keyWait = 0;
        G.keyCode = 0;
        PlayMusic(kMusicField);
        if (G.scriptedBattle != 0) {
            // The script that ordered the battle runs on from its progress.
            G.scriptedBattle = 0;
            ChangeScene(SCENE_SCRIPT, SCENE_FIELD);
        } else {
            ChangeScene(SCENE_FIELD, -1);
        }
    }
}
