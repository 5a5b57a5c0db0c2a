#include "app/frame_tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/bank_play.h"
#include "app/builtin_pictures.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "app/startup.h"
#include "battle/encounter.h"
#include "battle/quiz.h"
#include "data/files/sjis.h"
#include "data/game_data.h"
#include "data/new_game.h"
#include "data/save_file.h"
#include "platform/form.h"
#include "present/sound.h"

namespace {

// A damaged settings block plays at the default pace.
int SpeedIndex() {
    const int speed = G.setting.speedIndex;
    return speed < 0 || speed > 4 ? 0 : speed;
}

// A click on an answer of the question, or on fight or flee, is that key.
int ClickKeyAt(int x, int y) {
    const int key = QuizKeyAt(x, y);
    return key != 0 ? key : EncounterKeyAt(x, y);
}

}  // namespace

std::string ProgramDirectory(const std::string& programPath) {
    size_t cut = programPath.find_last_of("/\\");
    if (cut == std::string::npos) return {};
    return programPath.substr(0, cut + 1);
}

void InstallFormHandlers() {
    Form1->OnShow = FormShow;
    Form1->OnKeyDown = FormKeyDown;
    Form1->OnMouseMove = Image4MouseMove;
    Form1->OnClick = Image4Click;
    Form1->OnKeyAt = ClickKeyAt;
    Form1->OnCloseQuery = FormCloseQuery;
    Form1->OnGetSettings = FormGetSettings;
    Form1->OnSetSetting = FormSetSetting;
    Form1->OnChooseBank = FormChooseBank;
    Form1->OnGetBank = FormGetBank;
    Form1->Timer1.OnTimer = Timer1Timer;
    Form1->Timer1.Interval = 15;
    Form1->Timer2.OnTimer = Timer2Timer;
    Form1->Timer2.Interval = 500;
    Form1->Timer2.Enabled = false;
}

void FormShow() {
    CloseIme();
    std::snprintf(G.appDir, sizeof G.appDir, "%s", StartupDirectory().c_str());

    PrepareSaveFile();

    // The hero sprites must be in place before the first new game copies one.
    std::string error;
    if (!LoadBuiltinPictures(G.appDir, &error) || !TryLoadGameData(&error)) {
        FailStartup(error);
        return;
    }
    // A bank named at start plays from the first title on.
    OpenStartBank();

    Form1->Timer1.Interval = frameIntervalTable[SpeedIndex()];

    G.eventCooldown = 0;
    G.pendingWarp = 0;
    G.keyCode = 0;
    G.keyWait = 0;
    G.frameCount = 0;
    G.musicPlaying = 0;
    G.sePlaying = 0;
    G.scriptedBattle = 0;

    NewGame(1);
    G.viewX = G.heroX * 16 - 96;
    G.viewY = G.heroY * 16 - 64;

    Form1->Image4.Width = 576;
    Form1->Image4.Height = 384;
    Form1->ClientWidth = 576;
    Form1->ClientHeight = 384;
    Form1->Image3.Top = 128;
    Form1->Image3.Left = 192;

    ChangeScene(SCENE_TITLE, -1);
    Form1->Timer1.Enabled = true;
}

void Timer1Timer() {
    // The timer stays off while the tick works, so ticks never overlap and
    // the next one comes a full interval after this one ends.
    Form1->Timer1.Enabled = false;
    DispatchScene();
    KeepMusicLooping();
    G.frameCount += 1;
    if (G.eventCooldown > 0) G.eventCooldown -= 1;
    if (G.frameCount % 256 == 0) CloseIme();
    if (!Form1->closed) Form1->Timer1.Enabled = true;
}

void Timer2Timer() {
    G.answerTime -= 2;
    if (G.answerTime < 0) Form1->Timer2.Enabled = false;
}

void FormKeyDown(int key) {
    if (G.keyWait == 1) {
        G.keyCode = key;
        G.keyWait = 0;
    } else {
        G.keyCode = 0;
    }
}

void Image4MouseMove(int x, int y) {
    G.mouseX = x;
    G.mouseY = y;
}

namespace {

// Name of item n, cut at its field's end; empty for numbers outside the table.
std::string ItemName(int32_t n) {
    if (n < 0 || n > 63) return {};
    const char* name = G.gameData.itemName[n];
    return std::string(name, strnlen(name, sizeof G.gameData.itemName[n]));
}

}  // namespace

std::string ItemInfoText(int x, int y) {
    // The item panel's 3 x 3 grid of 32 x 32 cells, 40 pixels apart; both
    // ends of a cell count as inside it.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (x < 438 + 40 * c || x > 470 + 40 * c || y < 260 + 40 * r || y > 292 + 40 * r) continue;
            int cell = 3 * r + c;
            char text[256];
            if (cell < 3) {
                int item = cell + 1;
                std::snprintf(text, sizeof text,
                              SJ("\n　　アイテム名称　：　%s\n　　持っている数　：　%2d個　　\n"),
                              ItemName(item).c_str(), G.myStatus.itemCount[item - 1]);
                return text;
            }
            int32_t item = G.myStatus.keyItems[cell - 3];
            if (item == 0) return {};
            std::snprintf(text, sizeof text, SJ("\n　　アイテム名称　：　%s　　\n"), ItemName(item).c_str());
            return text;
        }
    }
    return {};
}

void Image4Click() {
    std::string text = ItemInfoText(G.mouseX, G.mouseY);
    if (!text.empty()) ShowMessage(text.c_str());
}

bool FormCloseQuery() {
    // At the title nothing is left unsaved; a game that could not start has
    // nothing at all.
    if (G.scene == SCENE_TITLE || !StartupError().empty()) return true;
    if (MessageBox(SJ("セーブしないでゲームを終了しますか？\n\n最後にセーブしたところから先の進み具合は残りま"
                      "せん。"),
                   SJ("終了確認"), true) != IDOK)
        return false;
    StopMusic();
    Form1->Timer1.Enabled = false;
    Form1->Timer2.Enabled = false;
    return true;
}

GameSettings FormGetSettings() {
    GameSettings s;
    s.speed = SpeedIndex();
    s.soundOn = G.setting.soundOff == 0;
    s.easy = G.setting.easyMode != 0;
    return s;
}

namespace {

// The music of the scene on screen, for sound switched back on: the title's,
// a battle's, or the field's; none after a won battle or during the
// closing sequences, which start their own.
int32_t SceneMusic() {
    switch (G.scene) {
        case SCENE_TITLE:
            return 10;
        case SCENE_ENCOUNTER:
        case SCENE_QUIZ:
        case SCENE_ENEMY_TURN:
            return 3;
        case SCENE_VICTORY:  // starts the field's music when it ends
            return 0;
        case SCENE_EVENT:
            return G.eventNo >= 98 ? 0 : 1;
        default:
            return 1;
    }
}

}  // namespace

void FormSetSetting(GameSetting which, int value) {
    switch (which) {
        case GameSetting::Speed: {
            const int32_t old = frameIntervalTable[SpeedIndex()];
            G.setting.speedIndex = std::clamp(value, 0, 4);
            // Scenes that pace themselves (the staff roll) keep their own
            // interval; they go back to the chosen speed when they end.
            if (Form1->Timer1.Interval == old)
                Form1->Timer1.Interval = frameIntervalTable[G.setting.speedIndex];
            break;
        }
        case GameSetting::Sound:
            if (value == 0 && G.setting.soundOff == 0) {
                // Silence now: what plays is stopped while the sound
                // operations still act.
                StopSe();
                StopMusic();
                G.setting.soundOff = 1;
            } else if (value != 0 && G.setting.soundOff != 0) {
                G.setting.soundOff = 0;
                if (const int32_t music = SceneMusic()) PlayMusic(music);
            }
            break;
        case GameSetting::Easy:
            G.setting.easyMode = value != 0 ? 1 : 0;
            break;
    }
    WriteSettings();
}
