#include "battle/encounter.h"

void SceneEncounter() {}
void DrawEnemyWindow() {}
void ResetQuiz() {}
