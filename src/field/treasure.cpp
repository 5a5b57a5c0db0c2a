#include "field/treasure.h"

void SceneTreasure() {}
