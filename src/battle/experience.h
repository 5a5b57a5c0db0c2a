// The experience a level needs.
#pragma once

#include <cstdint>

int32_t NextLevelExp();
