#include "app/frame_tick.h"

#include <cstdio>
#include <cstring>

#include "app/builtin_pictures.h"
#include "app/game_state.h"
#include "app/scene_controller.h"
#include "app/startup.h"
#include "data/files/sjis.h"
#include "data/game_data.h"
#include "data/new_game.h"
#include "data/save_file.h"
#include "platform/form.h"
#include "present/sound.h"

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

    int speed = G.setting.speedIndex;
    if (speed < 0 || speed > 4) speed = 0;  // a damaged settings block plays at the default pace
    Form1->Timer1.Interval = frameIntervalTable[speed];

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
