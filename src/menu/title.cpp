#include "menu/title.h"

void SceneTitle() {}
void DrawStartMenu() {}
void DrawModeChoice() {}
