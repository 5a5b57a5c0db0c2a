#include "field/walk.h"

#include "app/game_state.h"

void SceneField() {}
void SceneWalk() {}
int32_t AfterStep() { return SCENE_FIELD; }
void PickEnemy(int32_t) {}
