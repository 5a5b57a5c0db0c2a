#include "data/new_game.h"

void NewGame(int32_t) {}
int32_t TestFlag(int32_t) { return 0; }
void SetFlag(int32_t, int32_t) {}
