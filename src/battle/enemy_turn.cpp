#include "battle/enemy_turn.h"

void SceneEnemyTurn() {}
