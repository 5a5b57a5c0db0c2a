#include "battle/experience.h"

int32_t NextLevelExp() { return 0; }
