#include "menu/field_menu.h"

void SceneMenu() {}
void DrawMenuHelp(int32_t) {}
