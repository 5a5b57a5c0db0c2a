// The title, the start list with its previews and the quiz-mode choice.
#pragma once

void SceneTitle();
void DrawStartMenu();
void DrawModeChoice();
