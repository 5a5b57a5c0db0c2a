// The start of every battle: the wipe, the battle window, fight or flee.
#pragma once

void SceneEncounter();
void DrawEnemyWindow();
void ResetQuiz();
