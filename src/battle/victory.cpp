#include "battle/victory.h"

void SceneVictory() {}
int32_t ApplyLevelUps() { return 0; }
