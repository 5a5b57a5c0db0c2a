#include "app/scene_controller.h"

#include "app/game_state.h"
#include "battle/encounter.h"
#include "battle/enemy_turn.h"
#include "battle/quiz.h"
#include "battle/victory.h"
#include "field/event_script.h"
#include "field/map_event.h"
#include "field/treasure.h"
#include "field/walk.h"
#include "menu/field_menu.h"
#include "menu/title.h"

void ChangeScene(int32_t newScene, int32_t ret) {
    if (ret != -1) G.returnScene = ret;
    G.scene = newScene;
    G.keyCode = 0;
    G.keyWait = 0;
    G.subStep = 0;
}

namespace {

struct SceneHandler {
    int32_t scene;
    void (*run)();
};

// The order of the tests is part of the game's timing: a handler that switches
// to a scene further down this list has that scene run in the same tick.
SceneHandler kDispatchOrder[] = {
    {SCENE_EVENT, SceneEvent},
    {SCENE_FIELD, SceneField},
    {SCENE_WALK, SceneWalk},
    {SCENE_ENCOUNTER, SceneEncounter},
    {SCENE_ENEMY_TURN, SceneEnemyTurn},
    {SCENE_QUIZ, SceneQuiz},
    {SCENE_VICTORY, SceneVictory},
    {SCENE_MENU, SceneMenu},
    {SCENE_TITLE, SceneTitle},
    {SCENE_TREASURE, SceneTreasure},
    {SCENE_SCRIPT, SceneScript},
};

}  // namespace

void (*OverrideSceneHandler(int32_t scene, void (*handler)()))() {
    for (SceneHandler& h : kDispatchOrder) {
        if (h.scene == scene) {
            void (*old)() = h.run;
            h.run = handler;
            return old;
        }
    }
    return nullptr;
}

void DispatchScene() {
    for (const SceneHandler& h : kDispatchOrder) {
        if (G.scene == h.scene) h.run();
    }
}
