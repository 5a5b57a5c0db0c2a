// New game and hero setup, and the event flags.
#pragma once

#include <cstdint>

void NewGame(int32_t n);
int32_t TestFlag(int32_t n);
void SetFlag(int32_t n, int32_t v);
